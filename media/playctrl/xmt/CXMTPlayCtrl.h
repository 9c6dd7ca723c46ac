#pragma once
// ZevoPlayCtrlXMT: the decoder adapter over H264Play. Snapshots are BMP files
// from the library, converted to JPEG by the adapter when a JPEG is asked for;
// the stream time is the library's seconds since 1970.
#include "playctrl/vendor/CPortPlayCtrl.h"

class CXMTPlayCtrl : public CPortPlayCtrl {
public:
    explicit CXMTPlayCtrl(const PortLibrary& library);
    ~CXMTPlayCtrl() override;

    int32_t GetImage(HWND window, const char* path) override;

protected:
    bool ReadStreamTime(ZFrameTime* time) override;
};
