/*
 * Plays streams, files and talk audio through a library that is reached by a table of function
 * pointers and works with numbered ports, while a traits record settles where the vendors differ.
 * Each open call takes a port, prepares its source, stores the port in m_port and starts playing;
 * payloads then go to that port, and Close undoes the steps in reverse. A negative m_port means
 * that nothing is open, and most calls then do nothing or return a default. m_lock guards the
 * render list and the zoom pair, m_overlayMutex the overlay state and the pending speed.
 */
#include "playctrl/vendor/CPortPlayCtrl.h"

#include <algorithm>
#include <cstdio>

#include "common/CWinMutexLock.h"
#include "platform/DebugOutput.h"

// The keepHeader trait is all or nothing: the vendor header starts both the main and the window
// recordings, or neither.
CPortPlayCtrl::CPortPlayCtrl(const PortLibrary& library, const PortTraits& traits)
    : CVendorPlayCtrl(traits.adapterName, traits.keepHeader ? RecordedHeader::MainAndWindow : RecordedHeader::None),
      m_library(library),
      m_traits(traits) {}

// The port has to be released here, while m_library and m_renders still exist; the base destructor
// runs after they are gone.
CPortPlayCtrl::~CPortPlayCtrl() { Close(); }

// The format must take exactly one int32_t. Text beyond 159 characters is cut off.
void CPortPlayCtrl::DebugText(const char* format, int32_t value) {
    char text[160];
    std::snprintf(text, sizeof(text), format, value);
    DebugOutput(text);
}

// The library calls this plain function with the object registered as `user`. The port is compared
// so that a call for a port this object does not hold draws nothing. Without a picture rectangle
// the height passed on is 0.
void CPortPlayCtrl::OnDraw(int32_t port, QPainter* painter, const RECT* pictureRect, void* user) {
    auto* self = static_cast<CPortPlayCtrl*>(user);
    if (self == nullptr || port != self->m_port) return;
    int32_t height = pictureRect != nullptr ? pictureRect->bottom - pictureRect->top : 0;
    self->DrawOverlay(painter, pictureRect, height);
}

int32_t CPortPlayCtrl::OpenStream(HWND window, BOOL live, const uint8_t* header, int32_t headerLength) {
    if (!IsWindowArgument(window)) return kPlayCtrlBadArgument;
    m_playWindow = window;
    m_openMode = live ? kOpenModeLive : kOpenModeRecorded;
    LONG port = -1;
    if (!m_library.getPort(&port)) return kPlayCtrlOpenFailed;
    std::vector<uint8_t> vendor = VendorHeaderBytes(header, headerLength);
    // The vendor header goes to the library only where the traits ask for it; otherwise, or when
    // it is empty, the stream is opened with null and length 0. `passed` points into `vendor`, so
    // the vector must stay untouched until openStream has returned.
    const BYTE* passed = m_traits.passHeader && !vendor.empty() ? vendor.data() : nullptr;
    DWORD passedLength = passed != nullptr ? DWORD(vendor.size()) : 0;
    DWORD buffer = live ? kLiveBufferBytes : kRecordedBufferBytes;
    if (!m_library.setStreamOpenMode(port, live ? 0 : 1) || !m_library.openStream(port, passed, passedLength, buffer)) {
        // m_port is not set yet, so Close would not find this port and it is given back directly.
        m_library.freePort(port);
        return kPlayCtrlOpenFailed;
    }
    // Set before the draw callback is registered, because OnDraw ignores calls whose port differs
    // from m_port. From here on a failure can be undone by Close.
    m_port = port;
    m_paused = 0;
    if (!live) {
        m_drawRegistered = m_library.registerDraw(port, &CPortPlayCtrl::OnDraw, this) != 0;
        std::lock_guard<std::mutex> lock(m_overlayMutex);
        m_overlayState = m_drawRegistered ? kOverlayRegistered : kOverlayNone;
    }
    if (!m_library.play(port, window)) {
        Close();
        return kPlayCtrlOpenFailed;
    }
    // Moves the header out, which is possible only now that the library no longer needs it. A
    // stream that failed to play keeps none.
    if (m_traits.keepHeader) KeepVendorHeader(std::move(vendor));
    PlayStarted();
    return kPlayCtrlOk;
}

void CPortPlayCtrl::FeedLibrary(const uint8_t* payload, size_t length) {
    m_library.inputData(m_port, payload, DWORD(length));
}

int32_t CPortPlayCtrl::OpenFile(HWND window, const char* path) {
    if (!IsWindowArgument(window) || path == nullptr) return kPlayCtrlBadArgument;
    m_playWindow = window;
    m_openMode = kOpenModeFile;
    LONG port = -1;
    if (!m_library.getPort(&port)) return kPlayCtrlOpenFileFailed;
    if (!m_library.openFile(port, path)) {
        m_library.freePort(port);
        return kPlayCtrlOpenFileFailed;
    }
    m_port = port;
    m_paused = 0;
    // Needs m_port, so it follows the assignment. A file gets its sound switched on here, before
    // playing starts.
    OpenSound();
    if (!m_library.play(port, window)) {
        Close();
        return kPlayCtrlOpenFileFailed;
    }
    PlayStarted();
    return kPlayCtrlOk;
}

// The three audio parameters are not used. Playing is started with a null window since there is no
// picture, and a failure after m_port is set goes through the audio branch of Close.
int32_t CPortPlayCtrl::OpenAudio(int32_t, int32_t, int32_t) {
    m_openMode = kOpenModeAudio;
    LONG port = -1;
    if (!m_library.getPort(&port)) return kPlayCtrlOpenFailed;
    if (!m_library.setStreamOpenMode(port, m_traits.audioOpenMode) ||
        !m_library.openAudioStream(port, nullptr, 0, kAudioBufferBytes)) {
        m_library.freePort(port);
        return kPlayCtrlOpenFailed;
    }
    m_port = port;
    if (!m_library.playSound(port)) {
        DebugText("PlayM4_PlaySound : %d\n", int32_t(m_library.lastError(port)));
        Close();
        return kPlayCtrlOpenFailed;
    }
    if (!m_library.play(port, nullptr)) {
        Close();
        return kPlayCtrlOpenFailed;
    }
    return kPlayCtrlOk;
}

int32_t CPortPlayCtrl::InputAudio(const void* data, int32_t length, int32_t, int32_t) {
    LONG port = m_port;
    if (port < 0 || data == nullptr || length <= 0) return kPlayCtrlBadArgument;
    // A refused block is only logged and the caller still gets success, so one lost block does not
    // end a talk.
    if (!m_library.inputAudio(port, static_cast<const BYTE*>(data), DWORD(length)))
        DebugText("InputAudio err[%d]\n", int32_t(m_library.lastError(port)));
    return kPlayCtrlOk;
}

int32_t CPortPlayCtrl::OpenSound() {
    if (m_port >= 0) m_library.playSound(m_port);
    m_soundOpen = 1;
    return 0;
}

int32_t CPortPlayCtrl::CloseSound() {
    int32_t result = m_port >= 0 ? m_library.stopSound(m_port) : 0;
    m_soundOpen = 0;
    return result;
}

// Changes m_renders without locking, so the caller must hold m_lock, as ClosePlayRender does. An
// unknown window is ignored.
void CPortPlayCtrl::DropRender(HWND window, bool tellLibrary) {
    auto entry =
        std::find_if(m_renders.begin(), m_renders.end(), [window](const RenderEntry& e) { return e.window == window; });
    if (entry == m_renders.end()) return;
    if (tellLibrary) m_library.setDisplayRegion(m_port, entry->region, nullptr, window, FALSE);
    m_renders.erase(entry);
}

// Audio has a branch of its own that returns early: it has no renders, overlay or play window, so
// it sends no render notice and skips ResetOnClose. For pictures the order is renders, draw
// callback, stop, close the source, free the port.
void CPortPlayCtrl::Close() {
    LONG port = m_port;
    if (m_openMode == kOpenModeAudio) {
        if (port >= 0) {
            if (m_traits.audioCloseStopsSound)
                m_library.stopSound(port);
            else
                m_library.stop(port);
            m_library.closeAudioStream(port);
            m_library.freePort(port);
            m_port = -1;
        }
        return;
    }
    if (port >= 0) {
        {
            // The lock covers only the zoom and the render list and is released before the library
            // is stopped.
            CWinMutexLock lock(m_lock);
            if (m_zoomWindow != nullptr && m_zoomOwner == m_playWindow) ForgetZoom(0, false);
            for (const RenderEntry& entry : m_renders)
                m_library.setDisplayRegion(port, entry.region, nullptr, entry.window, FALSE);
            m_renders.clear();
        }
        // The callback is taken away before the stop, and only recorded streams ever registered
        // one.
        if (m_openMode == kOpenModeRecorded) m_library.registerDraw(port, nullptr, nullptr);
        m_drawRegistered = false;
        {
            std::lock_guard<std::mutex> lock(m_overlayMutex);
            m_overlayState = kOverlayNone;
        }
        m_library.stop(port);
        if (m_openMode == kOpenModeFile)
            m_library.closeFile(port);
        else
            m_library.closeStream(port);
        if (m_library.freePort(port)) m_port = -1;
        // The notice carries the play window, so m_playWindow is cleared only afterwards.
        ZPlayRenderChange change{m_playWindow, kRenderStreamClosed, 0};
        Notify(kPlayEventRenderChange, 0, &change, nullptr);
        m_playWindow = nullptr;
    }
    ResetOnClose();
}

uint32_t CPortPlayCtrl::GetFileTotalTime() { return m_port >= 0 ? m_library.fileTime(m_port) : 0; }

uint32_t CPortPlayCtrl::GetCurPlayTime() { return m_port >= 0 ? m_library.playedTime(m_port) : 0; }

void CPortPlayCtrl::SetCurPlayTime(uint32_t ms, int32_t) {
    LONG port = m_port;
    if (port < 0) return;
    // A failed seek is logged under the adapter's name from the traits and not reported to the
    // caller.
    if (!m_library.setPlayedTime(port, ms)) {
        std::string text = std::string(m_traits.name) + "::SetCurPlayTime error[%d]\n";
        DebugText(text.c_str(), int32_t(m_library.lastError(port)));
    }
}

// Not each library has this function, so the pointer may be null. The value 2 is passed from
// exponent 2 up, that is at speeds 4 and 8, and 0 at all others.
void CPortPlayCtrl::ThrowBFrames() {
    if (m_library.throwBFrames != nullptr && m_port >= 0)
        m_library.throwBFrames(m_port, m_speed.Exponent() > 1 ? 2 : 0);
}

int32_t CPortPlayCtrl::SetSpeed(int32_t step) {
    LONG port = m_port;
    // Read before m_speed changes, so that the library is stepped only when the factor will move
    // too. At exponent 2 a step of 2 calls fast once and reaches 3; the next one calls nothing.
    int32_t exponent = m_speed.Exponent();
    if (step == 1) {
        if (port >= 0) m_library.play(port, m_playWindow);
    } else if (step < 0 && exponent > -3) {
        if (port >= 0) m_library.slow(port);
    } else if (step >= 2 && exponent < 3) {
        if (port >= 0) m_library.fast(port);
    }
    m_speed.Step(step);
    ThrowBFrames();
    return 0;
}

int32_t CPortPlayCtrl::SetSpeedEx(int32_t level, BOOL defer) {
    // A deferred change leaves the library alone: it moves the remembered factor by one step and
    // marks the speed as pending.
    if (defer) {
        m_speed.Step(level);
        std::lock_guard<std::mutex> lock(m_overlayMutex);
        m_pendingSpeed = kSpeedPending;
        return 0;
    }
    LONG port = m_port;
    if (level != 0) {
        m_speed.SetLevel(level);
        if (port >= 0) {
            // Playing again brings the library back to normal speed, from which it is stepped to
            // the target. Level 3 means speed 4, exponent 2 and two calls of fast; level -5 means
            // exponent -3 and three calls of slow.
            m_library.play(port, m_playWindow);
            int32_t exponent = m_speed.Exponent();
            for (int32_t i = 0; i < exponent; ++i) m_library.fast(port);
            for (int32_t i = 0; i > exponent; --i) m_library.slow(port);
        }
    }
    ThrowBFrames();
    return 0;
}

void CPortPlayCtrl::RestartPlay() {
    if (m_port >= 0) m_library.play(m_port, m_playWindow);
}

// Toggles on each call. The flag changes even without a port.
int32_t CPortPlayCtrl::Pause() {
    LONG port = m_port;
    if (m_paused) {
        if (port >= 0) m_library.pause(port, 0);
        m_paused = 0;
    } else {
        if (port >= 0) m_library.pause(port, 1);
        m_paused = 1;
    }
    return 0;
}

int32_t CPortPlayCtrl::SetDigitalZoom(HWND window, const RECT* source) {
    LONG port = m_port;
    if (port < 0) return 0;
    // Region 0 is the play window itself; render windows have the regions from 1 up. A window that
    // is not in the list is also treated as region 0.
    DWORD region = 0;
    {
        CWinMutexLock lock(m_lock);
        if (window != m_playWindow) {
            for (const RenderEntry& entry : m_renders)
                if (entry.window == window) region = entry.region;
        }
    }
    // Some libraries need the full rectangle where others take null for no zoom. The rectangle is
    // known only after PictureSize has succeeded once; until then null is passed.
    if (source == nullptr && m_traits.wholePictureForNoZoom && m_wholePicture.right > 0) source = &m_wholePicture;
    m_library.setDisplayRegion(port, region, source, window, TRUE);
    return 0;
}

int32_t CPortPlayCtrl::SetPlayRender(HWND render, HWND zoomOwner) {
    CWinMutexLock lock(m_lock);
    if (zoomOwner != nullptr) {
        m_zoomWindow = render;
        m_zoomOwner = zoomOwner;
    }
    LONG port = m_port;
    if (port < 0) return kPlayCtrlBadArgument;
    DWORD region = 0;
    // Looks for the lowest free region, so gaps are filled first: with 1 and 3 taken the new
    // window gets 2. When all are taken the region stays 0 and the window is refused.
    for (DWORD candidate = 1; candidate <= kRenderRegions && region == 0; ++candidate) {
        bool taken = std::any_of(m_renders.begin(), m_renders.end(),
                                 [candidate](const RenderEntry& e) { return e.region == candidate; });
        if (!taken) region = candidate;
    }
    if (region == 0) return kPlayCtrlNoRender;
    m_library.setDisplayRegion(port, region, nullptr, render, TRUE);
    m_renders.push_back({region, render});
    ZPlayRenderChange change{render, kRenderAdded, 1};
    Notify(kPlayEventRenderChange, 0, &change, nullptr);
    return 0;
}

// The notice is sent even when the window was not in the list. Its flag comes from the traits
// because the vendors report a removal differently.
void CPortPlayCtrl::ClosePlayRender(HWND render) {
    CWinMutexLock lock(m_lock);
    if (m_port < 0) return;
    DropRender(render, true);
    CloseRenderZoom(render);
    ZPlayRenderChange change{render, kRenderRemoved, m_traits.removedFlag};
    Notify(kPlayEventRenderChange, 0, &change, nullptr);
}

// Fails without touching the outputs while no port is open or the size is not yet known. On
// success it also stores the rectangle that SetDigitalZoom uses for the whole picture.
bool CPortPlayCtrl::PictureSize(int32_t* width, int32_t* height) {
    LONG w = 0, h = 0;
    if (m_port < 0 || !m_library.pictureSize(m_port, &w, &h) || w <= 0 || h <= 0) return false;
    *width = w;
    *height = h;
    m_wholePicture = RECT{0, 0, w, h};
    return true;
}

int32_t CPortPlayCtrl::GetVideoInfo(ZVideoInfo* info, HWND) {
    if (info == nullptr) return 0;
    // Set even when no size is known; width and height then keep the caller's values and the
    // answer is 0.
    info->rateMode = -1;
    int32_t width = 0, height = 0;
    if (!PictureSize(&width, &height)) return 0;
    info->width = width;
    info->height = height;
    return 1;
}

// Without a port the answer is -1, which keeps it apart from an open port with an empty buffer.
int32_t CPortPlayCtrl::GetBufferedFrames() { return m_port >= 0 ? int32_t(m_library.sourceBufferRemain(m_port)) : -1; }

int32_t CPortPlayCtrl::ResetSourceBuffer() { return m_port >= 0 ? m_library.resetSourceBuffer(m_port) : 0; }

int32_t CPortPlayCtrl::SetMute(BOOL mute) {
    // The wish is remembered even when no port is open to apply it to.
    m_mute = mute ? 1 : 0;
    LONG port = m_port;
    if (port >= 0) {
        if (mute)
            m_library.stopSound(port);
        else
            m_library.playSound(port);
    }
    return 0;
}

int32_t CPortPlayCtrl::SnapshotWritten(const char* path) {
    Notify(kPlayEventSnapshot, 1, const_cast<char*>(path), nullptr);
    return 0;
}
