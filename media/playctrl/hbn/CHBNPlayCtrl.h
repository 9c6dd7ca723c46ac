#pragma once
// ZevoPlayCtrlHBN: the decoder adapter over HBPlaySDK. A handle per open
// stream or file, viewports 1-15 for render windows, sound through the
// library's enable flags, the speed given as a factor. It registers no draw
// callback: the overlay text only releases a deferred speed. Library failures
// go to the adapter's log.
#include <array>

#include "playctrl/hbn/HbnLibrary.h"
#include "playctrl/vendor/CVendorPlayCtrl.h"

class CHBNPlayCtrl : public CVendorPlayCtrl {
public:
    explicit CHBNPlayCtrl(const HbnLibrary& library);
    ~CHBNPlayCtrl() override;

    void Close() override;
    int32_t OpenStream(HWND window, BOOL live, const uint8_t* header, int32_t headerLength) override;
    int32_t OpenFile(HWND window, const char* path) override;
    int32_t OpenAudio(int32_t, int32_t, int32_t) override { return 0; }
    int32_t InputAudio(const void*, int32_t, int32_t, int32_t) override { return 0; }
    int32_t OpenSound() override;
    int32_t CloseSound() override;
    uint32_t GetFileTotalTime() override;
    uint32_t GetCurPlayTime() override;
    void SetCurPlayTime(uint32_t ms, int32_t unused) override;
    int32_t SetSpeed(int32_t step) override;
    int32_t SetSpeedEx(int32_t level, BOOL defer) override;
    int32_t Pause() override;
    int32_t GetImage(HWND window, const char* path) override;
    int32_t SetDigitalZoom(HWND window, const RECT* source) override;
    int32_t SetPlayRender(HWND render, HWND zoomOwner) override;
    void ClosePlayRender(HWND render) override;
    int32_t GetVideoInfo(ZVideoInfo* info, HWND window) override;
    int32_t GetBufferedFrames() override;
    int32_t GetFrameTime(ZFrameTime* first, ZFrameTime* current) override;
    int32_t ResetSourceBuffer() override;
    int32_t SetMute(BOOL mute) override;

    static constexpr int kViewports = 15;
    static constexpr int32_t kJpegQuality = 50;

protected:
    bool HasSource() const override { return m_handle != nullptr; }
    void FeedLibrary(const uint8_t* payload, size_t length) override;
    bool ReadStreamTime(ZFrameTime* time) override;
    void RestartPlay() override;
    bool DrawCallbackRegistered() const override { return false; }
    void DropRender(HWND window, bool tellLibrary) override;
    void ZoomTakenFrom(HWND) override {}

private:
    int32_t AddViewport(DWORD number, HWND window, const RECT* source);
    // Takes the opened handle, shows it in the play window and starts play;
    // on failure everything is closed again (-3001).
    int32_t ShowAndPlay(HbPlayHandle handle, HWND window, const char* operation, bool withSound);
    // The viewport number of a render window, 0 when it has none.
    DWORD ViewportOf(HWND window) const;
    void ApplySpeed();

    const HbnLibrary& m_library;
    std::atomic<HbPlayHandle> m_handle{nullptr};
    // Render windows by viewport number - 1; null where free.
    std::array<HWND, kViewports> m_viewports{};
};
