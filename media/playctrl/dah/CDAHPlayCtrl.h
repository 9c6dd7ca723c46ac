#pragma once
// ZevoPlayCtrlDAH: the decoder adapter over dhplay. Snapshots are written by
// the library as BMP or JPEG; the stream time comes from its time query.
#include "playctrl/vendor/CPortPlayCtrl.h"

class CDAHPlayCtrl : public CPortPlayCtrl {
public:
    explicit CDAHPlayCtrl(const PortLibrary& library);
    ~CDAHPlayCtrl() override;

    int32_t GetImage(HWND window, const char* path) override;

protected:
    bool ReadStreamTime(ZFrameTime* time) override;
};
