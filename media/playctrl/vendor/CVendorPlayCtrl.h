#pragma once
// What the four vendor adapters share over their play libraries: frame
// checks and feeding, mute, the speed factor with its deferred change and the
// overlay text that releases it, frame times, events and the recordings. The
// maker's display operations answer 0 and change nothing.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/GuardedCallback.h"
#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "common/WinMutex.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playctrl/SpeedFactor.h"
#include "playctrl/record/CAdapterRecorder.h"

class QPainter;

// Which recordings of a vendor adapter start with the stream's vendor header.
enum class RecordedHeader { None, WindowOnly, MainAndWindow };

class CVendorPlayCtrl : public TavUnknownImpl<IZevoPlayCtrl> {
public:
    // Recordings are raw files named by the recording rule for `adapterName` ("ZevoPlayCtrlHIK", ...).
    CVendorPlayCtrl(const char* adapterName, RecordedHeader recordedHeader,
                    CAdapterRecorder::EndName swapEndName = CAdapterRecorder::EndName::Given);

    int32_t InputData(const uint8_t* frame, int32_t length, int32_t frameType) override;
    int32_t GetOpenMode() override { return m_openMode; }
    int32_t IsSoundOpen() override { return m_soundOpen; }
    int32_t GetSpeed() override;
    int32_t IsPaused() override { return m_paused; }
    int32_t StartRecord(const char* name, int32_t limitType, int32_t limit) override;
    void StopRecord() override;
    int32_t IsRecording() override;
    int32_t StartWndRecord(const char* name, int32_t limitType, int32_t limit, int32_t format, HWND window) override;
    void StopWndRecord(HWND window) override;
    int32_t IsWndRecording(HWND window) override;
    int32_t SetScreenScale(HWND, int32_t) override { return 0; }
    int32_t SetMsgWnd(HWND) override { return 0; }
    int32_t SetOverlayText(HWND window, const char* text) override;
    void EnableFrameTime(BOOL on) override;
    int32_t GetFrameTime(ZFrameTime* first, ZFrameTime* current) override;
    int32_t SetCallback(ZPlayCtrlEventProc callback, void* user) override;
    int32_t SwapRender(HWND a, HWND b, HWND zoomWindow, const RECT* zoomSource) override;
    int32_t GetMute() override { return m_mute; }
    int32_t RefreshHwnd(HWND) override { return 0; }
    int32_t InterceptShow(HWND, BOOL) override { return 0; }
    int32_t EnableDrawNotify(HWND, BOOL) override { return 0; }
    int32_t StartSmooth() override { return 0; }
    int32_t StopSmooth() override { return 0; }

protected:
    // Whether the library has a port or handle open.
    virtual bool HasSource() const = 0;
    // One frame's payload for the library's decoder; its result is not used.
    virtual void FeedLibrary(const uint8_t* payload, size_t length) = 0;
    // The time of the stream's current picture; false when the library has none.
    virtual bool ReadStreamTime(ZFrameTime* time) = 0;
    // Starts play again on the play window (the overlay's release of a deferred speed).
    virtual void RestartPlay() = 0;
    // Whether the adapter's draw callback runs after each picture.
    virtual bool DrawCallbackRegistered() const = 0;
    // Forgets a render window's slot, telling the library to stop showing it or not.
    virtual void DropRender(HWND window, bool tellLibrary) = 0;
    // SwapRender took the zoom from window a: what a showed zoomed goes back to whole.
    virtual void ZoomTakenFrom(HWND a) = 0;

    // Tells the zoom window's parent and forgets the zoom.
    void ForgetZoom(LPARAM lParam, bool send);
    // ClosePlayRender's zoom rules: closing the zoom owner drops the zoom
    // window too; closing the zoom window only forgets it.
    void CloseRenderZoom(HWND render);

    void Notify(int32_t kind, int32_t flag, void* data, void* extra);
    // The deferred speed, applied now by SetSpeedEx with the remembered factor.
    void ApplyRememberedSpeed();
    // Play has started: a speed deferred before it applies now.
    void PlayStarted();
    // After each drawn picture: the overlay text (when there is one) and a
    // speed that waits for the first picture.
    void DrawOverlay(QPainter* painter, const RECT* pictureRect, int32_t pictureHeight);
    // Resets what Close resets in every vendor adapter, the recordings included.
    void ResetOnClose();
    // The vendor header recordings start with (a copy of the stream's).
    void KeepVendorHeader(std::vector<uint8_t> header);
    bool IsWindowArgument(HWND window) const;
    HWND OrPlayWindow(HWND window) const { return window != nullptr ? window : m_playWindow; }

    // Pending-speed states.
    static constexpr int kSpeedNotPending = 0;
    static constexpr int kSpeedPending = 1;
    static constexpr int kSpeedAfterPicture = 2;
    // Overlay states.
    static constexpr int kOverlayNone = 0;
    static constexpr int kOverlayRegistered = 1;
    static constexpr int kOverlayText = 2;

    std::atomic<int32_t> m_openMode{-1};
    HWND m_playWindow = nullptr;
    SpeedFactor m_speed;
    int32_t m_paused = 0;
    int32_t m_soundOpen = 0;
    std::atomic<int32_t> m_mute{1};
    HWND m_zoomWindow = nullptr;
    HWND m_zoomOwner = nullptr;
    // The object's lock: render slots, zoom, the recordings and the vendor header.
    CWinMutex m_lock;
    bool m_frameTimeOn = false;
    bool m_firstTimeKnown = false;
    ZFrameTime m_firstTime{};
    std::mutex m_overlayMutex;
    std::string m_overlayText;
    int m_pendingSpeed = kSpeedNotPending;
    int m_overlayState = kOverlayNone;

private:
    // Opens the raw file of a recording; called by the recorder under the lock.
    int32_t OpenRecording(const RecordRequest& request, RecordingFile& file);

    GuardedCallback<ZPlayCtrlEventProc> m_callback;
    const char* m_adapterName;
    RecordedHeader m_recordedHeader;
    CAdapterRecorder::EndName m_swapEndName;
    std::vector<uint8_t> m_vendorHeader;
    CAdapterRecorder m_recorder;
};

// The vendor header of a stream header block (the n bytes after its 10-byte
// prefix), as far as the block's given length holds them.
std::vector<uint8_t> VendorHeaderBytes(const uint8_t* header, int32_t headerLength);
// Whether a frame time's year is one the libraries can mean.
bool PlausibleFrameTime(const ZFrameTime& time);
