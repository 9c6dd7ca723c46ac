#pragma once
// A play window whose every slot does nothing: the layout slots of
// SeparateWndStub and play slots that play nothing (-1 where a window is
// asked for what it plays, no stream, no decoder, no play state 0xFF). A
// test's fake overrides only the slots its test looks at.
#include <string>

#include "playwnd/IVideoPlayWnd.h"
#include "tests/support/playwnd/SeparateWndStub.h"

class VideoPlayWndStub : public SeparateWndStub<IVideoPlayWnd> {
public:
    int PlayOnHwnd(HWND, const ZPlayChannelInfo*) override { return -1; }
    int PlayWindow(int, const ZPlayChannelInfo*, const char*, const char*, ZPlayCtrlEventProc, void*, BOOL) override {
        return -1;
    }
    int PlayWindowEx(int, const ZPlayChannelInfo*, ZPlayCtrlEventProc, void*) override { return -1; }
    int StopHwnd(HWND) override { return 0; }
    int StopWindow(int) override { return 0; }
    int StopAll(BOOL) override { return 0; }
    IVideoStream* GetStreamByHwnd(HWND) override { return nullptr; }
    IVideoStream* GetStream(int) override { return nullptr; }
    IZevoPlayCtrl* GetDecoderByHwnd(HWND) override { return nullptr; }
    IZevoPlayCtrl* GetDecoder(int) override { return nullptr; }
    int GetChannelInfoByHwnd(HWND, ZPlayChannelInfo*) override { return -1; }
    int GetWndTexts(int, std::string*, std::string*) override { return -1; }
    int GetChannelInfo(int, ZPlayChannelInfo*) override { return -1; }
    int IsPlayingHwnd(HWND) override { return 0; }
    int IsPlaying(int) override { return 0; }
    int MoveSharedStream(int, BOOL, HWND, const RECT*, int, int) override { return 0; }
    int SwitchStreamLevel(int, int) override { return 0; }
    int SetWndSound(int, int) override { return 0; }
    BYTE GetWndPlayState(HWND) override { return 0xFF; }
    int SetPlayMode(int, int) override { return 0; }
    int GetPlayMode(int) override { return -1; }
};
