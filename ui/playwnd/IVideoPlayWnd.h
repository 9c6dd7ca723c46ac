#pragma once
// The play window every owner (live view, recorded video, TV wall, e-map)
// obtains from ZCreatePlayWnd: the split layout's 64 operations, then 21 that
// play channels in its windows. No release: the owner destroys the window and
// the object deletes itself with it. Slot order is the contract.
#include <string>

#include "common/WinTypes.h"
#include "common/ZevoExport.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playwnd/ISeparateWnd.h"
#include "playwnd/ZPlayChannelInfo.h"

class IVideoStream;

class IVideoPlayWnd : public ISeparateWnd {
public:
    virtual int PlayOnHwnd(HWND window, const ZPlayChannelInfo* info) = 0;
    virtual int PlayWindow(int index, const ZPlayChannelInfo* info, const char* text1, const char* text2,
                           ZPlayCtrlEventProc callback, void* user, BOOL decoderNotices) = 0;
    virtual int PlayWindowEx(int index, const ZPlayChannelInfo* info, ZPlayCtrlEventProc callback, void* user) = 0;
    virtual int StopHwnd(HWND window) = 0;
    virtual int StopWindow(int index) = 0;
    virtual int StopAll(BOOL final) = 0;
    virtual IVideoStream* GetStreamByHwnd(HWND window) = 0;  // one added reference, or null
    virtual IVideoStream* GetStream(int index) = 0;
    virtual IZevoPlayCtrl* GetDecoderByHwnd(HWND window) = 0;  // one added reference, or null
    virtual IZevoPlayCtrl* GetDecoder(int index) = 0;
    virtual int GetChannelInfoByHwnd(HWND window, ZPlayChannelInfo* out) = 0;
    virtual int GetWndTexts(int index, std::string* text1, std::string* text2) = 0;  // UTF-8
    virtual int GetChannelInfo(int index, ZPlayChannelInfo* out) = 0;
    virtual int IsPlayingHwnd(HWND window) = 0;
    virtual int IsPlaying(int index) = 0;
    virtual int MoveSharedStream(int index, BOOL moveDisplay, HWND zoomWindow, const RECT* zoomSource, int first,
                                 int last) = 0;
    virtual int SwitchStreamLevel(int index, int level) = 0;
    virtual int SetWndSound(int index, int mute) = 0;
    virtual BYTE GetWndPlayState(HWND window) = 0;  // 0xFF when the window has no state
    virtual int SetPlayMode(int index, int mode) = 0;
    virtual int GetPlayMode(int index) = 0;

protected:
    ~IVideoPlayWnd() = default;
};

// The library's only export.
ZEVO_EXTERN_C IVideoPlayWnd* ZCreatePlayWnd();
