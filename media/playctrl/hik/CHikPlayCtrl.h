#pragma once
// ZevoPlayCtrlHIK: the decoder adapter over PlayCtrl (PlayM4_). Snapshots
// come from the library as BMP or JPEG bytes; the stream time is the
// library's packed special data.
#include "playctrl/vendor/CPortPlayCtrl.h"

class CHikPlayCtrl : public CPortPlayCtrl {
public:
    explicit CHikPlayCtrl(const PortLibrary& library);
    ~CHikPlayCtrl() override;

    int32_t GetImage(HWND window, const char* path) override;

    // The packed time of PlayM4_GetSpecialData; 0xFFFFFFFF means none.
    static constexpr DWORD kNoSpecialData = 0xFFFFFFFF;
    static ZFrameTime UnpackSpecialData(DWORD packed);
    // The largest picture side a snapshot buffer is made for.
    static constexpr int32_t kMaxPictureSide = 16384;

protected:
    bool ReadStreamTime(ZFrameTime* time) override;
};
