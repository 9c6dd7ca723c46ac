#pragma once
// The maker's decoder adapter over the play engine TavPlaySdkEx. Besides the
// engine it checks every frame's header, strips the devices' HBMS and MSV2
// extension headers, draws the HBMS display items and the overlay text, keeps
// audio from the decoder while muted, manages render windows with one zoom
// window, converts snapshots to JPEG on a worker thread and records what it
// plays into Matroska, AVI or raw files.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "common/GuardedCallback.h"
#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "platform/ui/UiWorker.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playctrl/record/CAdapterRecorder.h"
#include "playctrl/tav/FrameExtension.h"
#include "playctrl/tav/OsdItems.h"

class QPainter;

class CTavPlayCtrl : public TavUnknownImpl<IZevoPlayCtrl> {
public:
    CTavPlayCtrl();
    ~CTavPlayCtrl() override;

    void Close() override;
    int32_t OpenStream(HWND window, BOOL live, const uint8_t* header, int32_t headerLength) override;
    int32_t InputData(const uint8_t* frame, int32_t length, int32_t frameType) override;
    int32_t OpenFile(HWND window, const char* path) override;
    int32_t OpenAudio(int32_t codec, int32_t sampleRate, int32_t blockLength) override;
    int32_t InputAudio(const void* data, int32_t length, int32_t codec, int32_t sampleRate) override;
    int32_t GetOpenMode() override { return m_openMode; }
    int32_t IsSoundOpen() override { return m_soundOpen; }
    int32_t OpenSound() override;
    int32_t CloseSound() override;
    uint32_t GetFileTotalTime() override { return 0; }
    uint32_t GetCurPlayTime() override { return 0; }
    void SetCurPlayTime(uint32_t, int32_t) override {}
    // The engine plays live streams only: no speed control, always playing.
    int32_t GetSpeed() override { return 0; }
    int32_t SetSpeed(int32_t) override { return 0; }
    int32_t SetSpeedEx(int32_t, BOOL) override { return 0; }
    int32_t IsPaused() override { return 1; }
    int32_t Pause() override { return 0; }
    int32_t GetImage(HWND window, const char* path) override;
    int32_t SetDigitalZoom(HWND window, const RECT* source) override;
    int32_t StartRecord(const char* name, int32_t limitType, int32_t limit) override;
    void StopRecord() override { m_recorder.StopRecord(); }
    int32_t IsRecording() override { return m_recorder.IsRecording(); }
    int32_t StartWndRecord(const char* name, int32_t limitType, int32_t limit, int32_t format, HWND window) override;
    void StopWndRecord(HWND window) override;
    int32_t IsWndRecording(HWND window) override;
    int32_t SetPlayRender(HWND render, HWND zoomOwner) override;
    void ClosePlayRender(HWND render) override;
    int32_t GetVideoInfo(ZVideoInfo* info, HWND window) override;
    int32_t GetBufferedFrames() override { return -1; }
    int32_t SetScreenScale(HWND window, int32_t rateMode) override;
    int32_t SetMsgWnd(HWND window) override;
    int32_t SetOverlayText(HWND window, const char* text) override;
    void EnableFrameTime(BOOL) override {}
    int32_t GetFrameTime(ZFrameTime*, ZFrameTime*) override { return 0; }
    int32_t ResetSourceBuffer() override { return 0; }
    int32_t SetCallback(ZPlayCtrlEventProc callback, void* user) override;
    int32_t SwapRender(HWND a, HWND b, HWND zoomWindow, const RECT* zoomSource) override;
    int32_t GetMute() override { return m_mute; }
    int32_t SetMute(BOOL mute) override;
    int32_t RefreshHwnd(HWND window) override;
    int32_t InterceptShow(HWND window, BOOL stop) override;
    int32_t EnableDrawNotify(HWND window, BOOL on) override;
    int32_t StartSmooth() override;
    int32_t StopSmooth() override;

    // Capacities of the strip buffers (frame header included).
    static constexpr size_t kVideoStripBytes = 5242880;
    static constexpr size_t kAudioStripBytes = 2048;

private:
    static int32_t OnDraw(QPainter* painter, const RECT* rect, void* user);
    static int32_t OnDrawNotify(QPainter* painter, const RECT* rect, void* user);
    void Notify(int32_t kind, int32_t flag, void* data, void* extra);
    void DetectKind(const uint8_t* payload, size_t payloadLength, uint32_t frameType);
    void RegisterOsdWindow(HWND window);
    void ForgetZoom(bool closeTee, LPARAM lParam);
    void SnapshotWorker(std::string path, void* channel, HWND window);
    bool Opened() const { return m_opened.load(); }
    int32_t OpenRecording(const RecordRequest& request, RecordingFile& file);
    HWND RecordedWindow(HWND window) const { return window != nullptr ? window : m_playWindow; }

    std::atomic<int32_t> m_openMode{kOpenModeLive};
    void* m_channel = nullptr;
    int32_t m_soundOpen = 0;
    std::atomic<bool> m_opened{false};
    HWND m_playWindow = nullptr;
    HWND m_zoomWindow = nullptr;
    HWND m_zoomOwner = nullptr;
    GuardedCallback<ZPlayCtrlEventProc> m_callback;
    std::atomic<int32_t> m_mute{1};
    std::mutex m_overlayMutex;
    HWND m_overlayWindow = nullptr;
    std::string m_overlayText;
    HWND m_drawNotifyWindow = nullptr;
    OsdItems m_osd;
    std::vector<uint8_t> m_videoStrip;
    std::vector<uint8_t> m_audioStrip;
    // Read by the user-interface thread's overlay and render operations.
    std::atomic<StreamKind> m_kind{StreamKind::Unknown};
    std::vector<HWND> m_drawWindows;
    std::vector<uint8_t> m_vendorHeader;
    std::mutex m_snapshotOrder;  // one snapshot at a time (see SnapshotWorker)
    CUiWorker m_snapshots;       // JPEG conversion off the caller's thread
    CAdapterRecorder m_recorder;
};
