/*
 * Fills in the decoder interface with empty bodies that keep no state, so a fake built on it can
 * be called through the interface without writing out each call. Nothing is remembered between
 * calls: a setter changes no getter's answer, and overriding one call leaves the others as they
 * are. A fake that needs a matching pair, such as SetSpeed and GetSpeed, has to override both.
 */
#pragma once
// A decoder whose every call does nothing and succeeds (0): no sound, no
// recording, no speed, no picture information. A test's fake derives from it
// (over IZevoPlayCtrl or a reference-counting base of it), says how it opens
// (GetOpenMode) and overrides only the calls its test looks at.
#include "playctrl/IZevoPlayCtrl.h"

// Base must declare each of these calls as virtual with the same signature, since override makes
// the compiler reject a mismatch. A signature changed in the interface therefore has to be changed
// here too.
template <class Base = IZevoPlayCtrl>
class PlayCtrlStub : public Base {
public:
    void Close() override {}
    int32_t OpenStream(HWND, BOOL, const uint8_t*, int32_t) override { return 0; }
    int32_t InputData(const uint8_t*, int32_t, int32_t) override { return 0; }
    int32_t OpenFile(HWND, const char*) override { return 0; }
    int32_t OpenAudio(int32_t, int32_t, int32_t) override { return 0; }
    int32_t InputAudio(const void*, int32_t, int32_t, int32_t) override { return 0; }
    // Here 0 means "no" rather than success: the answer stays 0 even right after OpenSound has
    // returned 0. IsPaused, IsRecording and IsWndRecording behave the same way.
    int32_t IsSoundOpen() override { return 0; }
    int32_t OpenSound() override { return 0; }
    int32_t CloseSound() override { return 0; }
    uint32_t GetFileTotalTime() override { return 0; }
    // Stays at 0 whatever position SetCurPlayTime was given.
    uint32_t GetCurPlayTime() override { return 0; }
    void SetCurPlayTime(uint32_t, int32_t) override {}
    int32_t GetSpeed() override { return 0; }
    int32_t SetSpeed(int32_t) override { return 0; }
    int32_t SetSpeedEx(int32_t, BOOL) override { return 0; }
    int32_t IsPaused() override { return 0; }
    int32_t Pause() override { return 0; }
    int32_t GetImage(HWND, const char*) override { return 0; }
    int32_t SetDigitalZoom(HWND, const RECT*) override { return 0; }
    int32_t StartRecord(const char*, int32_t, int32_t) override { return 0; }
    void StopRecord() override {}
    int32_t IsRecording() override { return 0; }
    int32_t StartWndRecord(const char*, int32_t, int32_t, int32_t, HWND) override { return 0; }
    void StopWndRecord(HWND) override {}
    int32_t IsWndRecording(HWND) override { return 0; }
    int32_t SetPlayRender(HWND, HWND) override { return 0; }
    void ClosePlayRender(HWND) override {}
    // Returns 0 without writing the ZVideoInfo, so a caller that takes 0 as filled in reads
    // whatever the structure held before the call.
    int32_t GetVideoInfo(ZVideoInfo*, HWND) override { return 0; }
    int32_t GetBufferedFrames() override { return 0; }
    int32_t SetScreenScale(HWND, int32_t) override { return 0; }
    int32_t SetMsgWnd(HWND) override { return 0; }
    int32_t SetOverlayText(HWND, const char*) override { return 0; }
    void EnableFrameTime(BOOL) override {}
    // Leaves both times unwritten, as GetVideoInfo does with its structure.
    int32_t GetFrameTime(ZFrameTime*, ZFrameTime*) override { return 0; }
    int32_t ResetSourceBuffer() override { return 0; }
    // The procedure and its context are dropped, so no event ever comes from the stub. A test that
    // waits for one overrides this call, keeps both values and makes the call itself.
    int32_t SetCallback(ZPlayCtrlEventProc, void*) override { return 0; }
    int32_t SwapRender(HWND, HWND, HWND, const RECT*) override { return 0; }
    int32_t GetMute() override { return 0; }
    int32_t SetMute(BOOL) override { return 0; }
    int32_t RefreshHwnd(HWND) override { return 0; }
    int32_t InterceptShow(HWND, BOOL) override { return 0; }
    int32_t EnableDrawNotify(HWND, BOOL) override { return 0; }
    int32_t StartSmooth() override { return 0; }
    int32_t StopSmooth() override { return 0; }
};
