/*
 * Takes framed stream data, hands the payload to the concrete adapter's decoder through virtual
 * hooks and writes the whole frame to the recordings. Around that path it keeps a zoom window and
 * its owner, the stream's first plausible time, and a small state machine shared by the overlay
 * text and a deferred speed change. A pending speed is released by play starting, or by new
 * overlay text followed by a drawn picture. The overlay mutex guards that state, while the
 * object's lock covers the vendor header and render swaps.
 */
#include "playctrl/vendor/CVendorPlayCtrl.h"

#include <QFont>
#include <QPainter>

#include <cstring>

#include "common/CWinMutexLock.h"
#include "palette/Palette.h"
#include "platform/ui/WindowHandle.h"
#include "playctrl/record/RecordingWriters.h"
#include "playctrl/shared/OverlayText.h"
#include "playctrl/shared/ZoomParent.h"
#include "stream/ZFrameHeader.h"

namespace {
constexpr size_t kFrameHeaderBytes = sizeof(ZFrameHeader);

// Copies the bytes because header fields may sit at unaligned addresses, such as offset 6, where a
// direct 32-bit read would be undefined.
uint32_t ReadLe32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// The overlay font by the picture's height.
OverlayFont OverlayFontForHeight(int32_t height) {
    // The limits are inclusive and tested from the top down: 1080 gives 60 pixels, 719 gives 24
    // and 480 gives 12.
    if (height >= 1080) return {60, 800};
    if (height >= 720) return {36, 600};
    if (height >= 500) return {24, 500};
    return {12, 400};
}
}  // namespace

std::vector<uint8_t> VendorHeaderBytes(const uint8_t* header, int32_t headerLength) {
    // Refusing short blocks first also keeps the subtraction below from wrapping to a huge size.
    if (header == nullptr || headerLength < kStreamHeaderPrefix) return {};
    size_t length = ReadLe32(header + 6);
    // With the 10-byte prefix, a 50-byte block has 40 bytes available, so a claimed length of 60
    // yields 40 bytes and a claimed 30 yields 30.
    size_t available = size_t(headerLength) - kStreamHeaderPrefix;
    // A header that claims more than was handed over keeps only what is there.
    if (length > available) length = available;
    return std::vector<uint8_t>(header + kStreamHeaderPrefix, header + kStreamHeaderPrefix + length);
}

// Both end years count as plausible. A zero-initialised time has year 0 and fails, so an unfilled
// result is not taken for a real one.
bool PlausibleFrameTime(const ZFrameTime& time) { return time.year >= 1970 && time.year <= 3000; }

// The recorder is handed the lock and two lambdas that use this object. It is declared last in the
// class, so the lock, callback and vendor header are built before it and destroyed after it.
CVendorPlayCtrl::CVendorPlayCtrl(const char* adapterName, RecordedHeader recordedHeader,
                                 CAdapterRecorder::EndName swapEndName)
    : m_adapterName(adapterName),
      m_recordedHeader(recordedHeader),
      m_swapEndName(swapEndName),
      m_recorder(
          m_lock, [this](const RecordRequest& request, RecordingFile& file) { return OpenRecording(request, file); },
          [this](int32_t kind, int32_t flag, HWND window, const char* fileName) {
              Notify(kind, flag, window, const_cast<char*>(fileName));
          }) {}

int32_t CVendorPlayCtrl::OpenRecording(const RecordRequest& request, RecordingFile& file) {
    // With WindowOnly, a main recording gets a null header and a window recording gets the stored
    // one; with None, neither does.
    bool withHeader = m_recordedHeader == RecordedHeader::MainAndWindow ||
                      (m_recordedHeader == RecordedHeader::WindowOnly && !request.main);
    return OpenVendorRecording(request, m_adapterName, withHeader ? &m_vendorHeader : nullptr, file);
}

void CVendorPlayCtrl::KeepVendorHeader(std::vector<uint8_t> header) {
    CWinMutexLock lock(m_lock);
    m_vendorHeader = std::move(header);
}

void CVendorPlayCtrl::Notify(int32_t kind, int32_t flag, void* data, void* extra) {
    m_callback.Call(kind, flag, data, extra);
}

int32_t CVendorPlayCtrl::SetCallback(ZPlayCtrlEventProc callback, void* user) {
    m_callback.Set(callback, user);
    return 0;
}

bool CVendorPlayCtrl::IsWindowArgument(HWND window) const { return window != nullptr && IsWindow(window); }

int32_t CVendorPlayCtrl::InputData(const uint8_t* frame, int32_t length, int32_t /*frameType*/) {
    if (!HasSource()) return -1;
    // This minimum length makes the field reads below valid and keeps the subtraction in the
    // payload check from wrapping.
    if (frame == nullptr || length < int32_t(kFrameHeaderBytes)) return -1;
    uint32_t frameType = ReadLe32(frame + 8);
    size_t payloadLength = ReadLe32(frame + 28);
    // The payload must lie inside what the caller handed over.
    if (payloadLength > size_t(length) - kFrameHeaderBytes) return -1;
    const uint8_t* payload = frame + kFrameHeaderBytes;
    // Mute only keeps audio from the decoder; the frame is still recorded below. Mute starts as 1,
    // so audio is withheld until it is cleared.
    if (!(m_mute && frameType == kZFrameTypeAudio)) FeedLibrary(payload, payloadLength);
    // Tried after each accepted frame until one plausible time is found, since the library may
    // have no time yet. That first time then stays fixed until ResetOnClose.
    if (m_frameTimeOn && !m_firstTimeKnown) {
        ZFrameTime time{};
        if (ReadStreamTime(&time) && PlausibleFrameTime(time)) {
            m_firstTime = time;
            m_firstTimeKnown = true;
        }
    }
    // Writes the header plus the declared payload, so extra bytes at the end of the caller's
    // buffer stay out of the recording.
    m_recorder.Write(frame, int32_t(payloadLength + kFrameHeaderBytes));
    return 0;
}

int32_t CVendorPlayCtrl::GetSpeed() { return m_speed.Speed(); }

int32_t CVendorPlayCtrl::StartRecord(const char* name, int32_t limitType, int32_t limit) {
    if (name == nullptr || name[0] == '\0') return kPlayCtrlBadArgument;
    return m_recorder.StartRecord(name, limitType, limit, m_playWindow);
}

void CVendorPlayCtrl::StopRecord() { m_recorder.StopRecord(); }

int32_t CVendorPlayCtrl::IsRecording() { return m_recorder.IsRecording(); }

int32_t CVendorPlayCtrl::StartWndRecord(const char* name, int32_t limitType, int32_t limit, int32_t format,
                                        HWND window) {
    // Nothing to record without a window (a closed object has no play window).
    if (name == nullptr || name[0] == '\0' || OrPlayWindow(window) == nullptr) return kPlayCtrlBadArgument;
    // The recorder gets the window as the caller gave it, possibly null, and also the resolved
    // one.
    return m_recorder.StartWndRecord(name, limitType, limit, format, window, OrPlayWindow(window));
}

void CVendorPlayCtrl::StopWndRecord(HWND window) { m_recorder.StopWndRecord(OrPlayWindow(window)); }

int32_t CVendorPlayCtrl::IsWndRecording(HWND window) { return m_recorder.IsWndRecording(OrPlayWindow(window)); }

// Switching this off keeps a first time already found, so switching it on again continues with the
// same start.
void CVendorPlayCtrl::EnableFrameTime(BOOL on) { m_frameTimeOn = on != 0; }

int32_t CVendorPlayCtrl::GetFrameTime(ZFrameTime* first, ZFrameTime* current) {
    // Every failure returns 0 before either output is written, so the caller's values stay
    // untouched.
    if (!m_frameTimeOn || !m_firstTimeKnown || first == nullptr || current == nullptr) return 0;
    ZFrameTime now{};
    if (!ReadStreamTime(&now) || !PlausibleFrameTime(now)) return 0;
    *first = m_firstTime;
    *current = now;
    return 1;
}

void CVendorPlayCtrl::ApplyRememberedSpeed() { SetSpeedEx(GetSpeed(), FALSE); }

void CVendorPlayCtrl::PlayStarted() {
    {
        // The mutex is held only for the state change. Applying the speed runs virtual adapter
        // code, which would deadlock if it came back to this non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_overlayMutex);
        if (m_pendingSpeed != kSpeedPending) return;
        m_pendingSpeed = kSpeedNotPending;
    }
    ApplyRememberedSpeed();
}

int32_t CVendorPlayCtrl::SetOverlayText(HWND /*window*/, const char* text) {
    if (!HasSource()) return 0;
    bool restart = false;
    bool applyNow = false;
    {
        std::lock_guard<std::mutex> lock(m_overlayMutex);
        bool replace = text != nullptr && !m_overlayText.empty();
        m_overlayText = text != nullptr ? text : "";
        // The text call moves a pending speed on to wait for a picture, and play is restarted
        // below so that a picture can arrive.
        if (m_pendingSpeed == kSpeedPending) {
            m_pendingSpeed = kSpeedAfterPicture;
            restart = true;
        }
        // Without a draw callback no picture would ever release the speed,
        // so it is applied as soon as play has started again.
        if (m_pendingSpeed == kSpeedAfterPicture && !DrawCallbackRegistered()) {
            if (!replace && m_overlayState == kOverlayNone) m_overlayText.clear();
            m_pendingSpeed = kSpeedNotPending;
            applyNow = true;
        }
        // Null text leaves the registered state, in which DrawOverlay paints nothing.
        m_overlayState = replace || text != nullptr ? kOverlayText : kOverlayRegistered;
    }
    // Restart comes before the speed, because the speed must act on the play that has just begun.
    if (restart) RestartPlay();
    if (applyNow) ApplyRememberedSpeed();
    return 0;
}

void CVendorPlayCtrl::DrawOverlay(QPainter* painter, const RECT* pictureRect, int32_t pictureHeight) {
    std::string text;
    bool applySpeed = false;
    {
        // The text is copied under the mutex so that painting runs without blocking
        // SetOverlayText.
        std::lock_guard<std::mutex> lock(m_overlayMutex);
        if (m_overlayState == kOverlayText) text = m_overlayText;
        // The first picture after play started releases a waiting speed,
        // whether or not there is text to draw.
        if (m_pendingSpeed == kSpeedAfterPicture) {
            m_pendingSpeed = kSpeedNotPending;
            applySpeed = true;
        }
    }
    if (!text.empty() && painter != nullptr && pictureRect != nullptr) {
        OverlayFont size = OverlayFontForHeight(pictureHeight);
        QFont font(QStringLiteral("宋体"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(size.height);
        font.setWeight(QFont::Weight(size.weight));
        // The painter belongs to the caller, so its font, pen and background mode are put back by
        // the matching restore.
        painter->save();
        painter->setBackgroundMode(Qt::TransparentMode);
        painter->setFont(font);
        COLORREF colour = Palette::kOverlayText;
        painter->setPen(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        // QRect takes a width and height rather than edges: left 10 and right 650 give a width of
        // 640.
        QRect area(pictureRect->left, pictureRect->top, pictureRect->right - pictureRect->left,
                   pictureRect->bottom - pictureRect->top);
        painter->drawText(area, Qt::AlignCenter | Qt::TextSingleLine, NarrowText(text.data(), text.size()));
        painter->restore();
    }
    if (applySpeed) ApplyRememberedSpeed();
}

// The recorder is stopped after KeepVendorHeader has released the lock. Clearing the first-time
// flag lets the next stream find its own start.
void CVendorPlayCtrl::ResetOnClose() {
    KeepVendorHeader({});
    m_recorder.StopAll();
    m_frameTimeOn = false;
    m_firstTimeKnown = false;
    m_mute = 1;
}

void CVendorPlayCtrl::ForgetZoom(LPARAM lParam, bool send) {
    // The parent is told while m_zoomWindow is still set, as the call needs that handle.
    TellZoomParent(m_zoomWindow, lParam, send);
    m_zoomWindow = nullptr;
    m_zoomOwner = nullptr;
}

void CVendorPlayCtrl::CloseRenderZoom(HWND render) {
    if (m_zoomWindow == nullptr) return;
    if (render == m_zoomOwner) {
        // The slot must be dropped before ForgetZoom clears the handle that names it.
        DropRender(m_zoomWindow, true);
        ForgetZoom(0, false);
    } else if (render == m_zoomWindow) {
        m_zoomWindow = nullptr;
        m_zoomOwner = nullptr;
    }
}

int32_t CVendorPlayCtrl::SwapRender(HWND a, HWND b, HWND zoomWindow, const RECT* zoomSource) {
    CWinMutexLock lock(m_lock);
    // Recordings are swapped on every call, whether or not a zoom is involved.
    m_recorder.SwapWindows(a, b, m_swapEndName);
    if (zoomWindow != nullptr && zoomWindow == m_zoomWindow) {
        // If a owns the zoom, the zoom ends and a returns to the whole picture. If b owns it, the
        // zoom stays open and passes to a. With another owner it is left alone.
        if (m_zoomOwner == a) {
            if (HasSource()) DropRender(m_zoomWindow, true);
            ZoomTakenFrom(a);
            ForgetZoom(0, true);
        } else if (m_zoomOwner == b) {
            TellZoomParent(m_zoomWindow, reinterpret_cast<LPARAM>(a), true);
            m_zoomOwner = a;
            // Window a loses its old slot without the library being told, then SetDigitalZoom sets
            // it up with the given source rectangle.
            DropRender(a, false);
            SetDigitalZoom(a, zoomSource);
        }
    }
    // The event is sent with the object's lock still held, and only while a source is open.
    if (HasSource()) Notify(kPlayEventSwapRender, 0, a, b);
    return 0;
}
