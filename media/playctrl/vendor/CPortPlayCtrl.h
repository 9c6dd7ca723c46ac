#pragma once
// The decoder adapter over a port-based play library (PlayCtrl, H264Play,
// dhplay): a play port per open stream, file or audio, display regions 1-3
// for render windows, the library's own speed steps and a draw callback for
// recorded streams. The three adapters differ in their library, their traits
// and the way they read stream times and write snapshots.
#include <atomic>
#include <vector>

#include "playctrl/vendor/CVendorPlayCtrl.h"
#include "playctrl/vendor/PortLibrary.h"

class CPortPlayCtrl : public CVendorPlayCtrl {
public:
    CPortPlayCtrl(const PortLibrary& library, const PortTraits& traits);
    ~CPortPlayCtrl() override;

    void Close() override;
    int32_t OpenStream(HWND window, BOOL live, const uint8_t* header, int32_t headerLength) override;
    int32_t OpenFile(HWND window, const char* path) override;
    int32_t OpenAudio(int32_t codec, int32_t sampleRate, int32_t blockLength) override;
    int32_t InputAudio(const void* data, int32_t length, int32_t codec, int32_t sampleRate) override;
    int32_t OpenSound() override;
    int32_t CloseSound() override;
    uint32_t GetFileTotalTime() override;
    uint32_t GetCurPlayTime() override;
    void SetCurPlayTime(uint32_t ms, int32_t unused) override;
    int32_t SetSpeed(int32_t step) override;
    int32_t SetSpeedEx(int32_t level, BOOL defer) override;
    int32_t Pause() override;
    int32_t SetDigitalZoom(HWND window, const RECT* source) override;
    int32_t SetPlayRender(HWND render, HWND zoomOwner) override;
    void ClosePlayRender(HWND render) override;
    int32_t GetVideoInfo(ZVideoInfo* info, HWND window) override;
    int32_t GetBufferedFrames() override;
    int32_t ResetSourceBuffer() override;
    int32_t SetMute(BOOL mute) override;

    static constexpr int kRenderRegions = 3;
    static constexpr DWORD kLiveBufferBytes = 1024000;
    static constexpr DWORD kRecordedBufferBytes = 10240000;
    static constexpr DWORD kAudioBufferBytes = 51200;

protected:
    bool HasSource() const override { return m_port >= 0; }
    void FeedLibrary(const uint8_t* payload, size_t length) override;
    void RestartPlay() override;
    bool DrawCallbackRegistered() const override { return m_drawRegistered; }
    void DropRender(HWND window, bool tellLibrary) override;
    void ZoomTakenFrom(HWND a) override { SetDigitalZoom(a, nullptr); }

    // Reports a written snapshot (event 1) and answers 0.
    int32_t SnapshotWritten(const char* path);
    // The picture size from the library; false when it has none.
    bool PictureSize(int32_t* width, int32_t* height);

    const PortLibrary& m_library;
    const PortTraits& m_traits;
    std::atomic<LONG> m_port{-1};

private:
    struct RenderEntry {
        DWORD region;
        HWND window;
    };
    static void OnDraw(int32_t port, QPainter* painter, const RECT* pictureRect, void* user);
    void ThrowBFrames();
    void DebugText(const char* format, int32_t value);

    std::vector<RenderEntry> m_renders;
    bool m_drawRegistered = false;
    RECT m_wholePicture{};
};
