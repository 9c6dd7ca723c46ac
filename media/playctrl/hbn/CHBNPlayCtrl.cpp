/*
 * Plays streams and files through the HbnLibrary function table. OpenStream and OpenFile each
 * obtain a library handle and pass it to ShowAndPlay, which attaches viewport 0 to the play
 * window, starts playing and undoes everything through Close on failure. A non-null m_handle marks
 * an open source. Further windows take viewports 1 to 15, and m_viewports records which window
 * holds which number. The speed factor is kept in the object and sent to the library when a handle
 * exists.
 */
#include "playctrl/hbn/CHBNPlayCtrl.h"

#include <cmath>
#include <cstring>
#include <string>

#include "common/CWinMutexLock.h"
#include "common/LogWrite.h"

namespace {
// Compares the last three characters only, without the dot and with case: "a.bmp" matches, "a.BMP"
// does not. Shorter names are ruled out first, so the pointer never moves before the start of the
// string.
bool EndsWithBmp(const char* path) {
    size_t length = std::strlen(path);
    return length >= 3 && std::strcmp(path + length - 3, "bmp") == 0;
}
}  // namespace

CHBNPlayCtrl::CHBNPlayCtrl(const HbnLibrary& library)
    : CVendorPlayCtrl("ZevoPlayCtrlHBN", RecordedHeader::WindowOnly, CAdapterRecorder::EndName::Withheld),
      m_library(library) {}

// Close has to run here, because once this destructor is done the base class can no longer reach
// this class's override and the library handle would stay open.
CHBNPlayCtrl::~CHBNPlayCtrl() { Close(); }

// Uses the given number as it is: 0 for the play window, 1 to 15 for render windows. With a null
// source the rectangle stays all zero, which is what a newly attached window gets.
int32_t CHBNPlayCtrl::AddViewport(DWORD number, HWND window, const RECT* source) {
    HbViewport viewport{};
    viewport.size = sizeof(HbViewport);
    viewport.number = number;
    viewport.window = window;
    if (source != nullptr) {
        viewport.left = source->left;
        viewport.top = source->top;
        viewport.right = source->right;
        viewport.bottom = source->bottom;
    }
    return m_library.addViewport(m_handle, &viewport);
}

int32_t CHBNPlayCtrl::OpenStream(HWND window, BOOL live, const uint8_t* header, int32_t headerLength) {
    if (!IsWindowArgument(window)) return kPlayCtrlBadArgument;
    m_playWindow = window;
    m_openMode = live ? kOpenModeLive : kOpenModeRecorded;
    std::vector<uint8_t> vendor = VendorHeaderBytes(header, headerLength);
    HbPlayHandle handle = nullptr;
    // An empty header is passed as a null pointer with length 0.
    int32_t result = m_library.openStream(&handle, vendor.empty() ? nullptr : vendor.data(), DWORD(vendor.size()));
    if (result != 0) {
        LogWrite("OpenStream: HB_PLAY2_OpenStream error[%d]", result);
        return kPlayCtrlOpenFailed;
    }
    // The move empties the vector, so it must follow openStream, which reads from it.
    KeepVendorHeader(std::move(vendor));
    return ShowAndPlay(handle, window, "OpenStream", false);
}

int32_t CHBNPlayCtrl::ShowAndPlay(HbPlayHandle handle, HWND window, const char* operation, bool withSound) {
    // The handle is stored before anything can fail, since AddViewport uses m_handle and Close can
    // only release what is stored there.
    m_handle = handle;
    m_paused = 0;
    int32_t result = AddViewport(0, window, nullptr);
    if (result != 0) {
        LogWrite("%s: HB_PLAY2_AddViewport error[%d]", operation, result);
        // Close also sends the stream-closed event, so a listener can receive it for a source that
        // never began to play.
        Close();
        return kPlayCtrlOpenFailed;
    }
    // The result is ignored on purpose of control flow: a file whose sound cannot be enabled still
    // goes on to play.
    if (withSound) OpenSound();
    result = m_library.play(m_handle);
    if (result != 0) {
        LogWrite("%s: HB_PLAY2_Play error[%d]", operation, result);
        Close();
        return kPlayCtrlOpenFailed;
    }
    PlayStarted();
    return kPlayCtrlOk;
}

void CHBNPlayCtrl::FeedLibrary(const uint8_t* payload, size_t length) {
    m_library.inputData(m_handle, payload, DWORD(length));
}

int32_t CHBNPlayCtrl::OpenFile(HWND window, const char* path) {
    if (!IsWindowArgument(window) || path == nullptr) return kPlayCtrlBadArgument;
    m_playWindow = window;
    m_openMode = kOpenModeFile;
    HbPlayHandle handle = nullptr;
    int32_t result = m_library.openFile(&handle, path);
    if (result != 0) {
        LogWrite("OpenFile: HB_PLAY2_OpenFileA error[%d]", result);
        return kPlayCtrlOpenFileFailed;
    }
    return ShowAndPlay(handle, window, "OpenFile", true);
}

void CHBNPlayCtrl::Close() {
    HbPlayHandle handle = m_handle;
    if (handle != nullptr) {
        {
            CWinMutexLock lock(m_lock);
            // The zoom is forgotten only if it follows the play window.
            if (m_zoomWindow != nullptr && m_zoomOwner == m_playWindow) ForgetZoom(0, false);
            // The library forgets its viewports with the handle.
            m_viewports.fill(nullptr);
        }
        m_library.stop(handle);
        m_library.close(handle);
        // From here HasSource is false, and a second Close, such as the destructor's, skips
        // straight to ResetOnClose.
        m_handle = nullptr;
        // The event carries the play window, so m_playWindow is cleared only after it has been
        // sent.
        ZPlayRenderChange change{m_playWindow, kRenderStreamClosed, 0};
        Notify(kPlayEventRenderChange, 0, &change, nullptr);
        m_playWindow = nullptr;
    }
    ResetOnClose();
}

int32_t CHBNPlayCtrl::OpenSound() {
    HbPlayHandle handle = m_handle;
    if (handle == nullptr) return kPlayCtrlBadArgument;
    // The flags are read first and only the sound bit is added, so other enabled features keep
    // their state. If the bit is already set, the library is not called again, but m_soundOpen is
    // still brought up to date.
    DWORD flags = 0;
    int32_t result = m_library.getEnableFlag(handle, &flags);
    if (result != 0) {
        LogWrite("OpenSound: HB_PLAY2_GetEnableFlag error[%d]", result);
        return kPlayCtrlLibraryFailed;
    }
    if ((flags & kHbEnableSound) == 0) {
        result = m_library.setEnableFlag(handle, flags | kHbEnableSound);
        if (result != 0) {
            LogWrite("OpenSound: HB_PLAY2_SetEnableFlag error[%d]", result);
            return kPlayCtrlLibraryFailed;
        }
    }
    m_soundOpen = 1;
    return 0;
}

int32_t CHBNPlayCtrl::CloseSound() {
    HbPlayHandle handle = m_handle;
    if (handle == nullptr) return 0;
    DWORD flags = 0;
    int32_t result = m_library.getEnableFlag(handle, &flags);
    // One result serves both calls: a failed read skips the write and is reported below, under the
    // write's name in the log. On failure m_soundOpen keeps its value.
    if (result == 0 && (flags & kHbEnableSound) != 0) result = m_library.setEnableFlag(handle, flags & ~kHbEnableSound);
    if (result != 0) {
        LogWrite("CloseSound: HB_PLAY2_SetEnableFlag error[%d]", result);
        return result;
    }
    m_soundOpen = 0;
    return 0;
}

uint32_t CHBNPlayCtrl::GetFileTotalTime() {
    DWORD ms = 0;
    if (m_handle == nullptr) return 0;
    int32_t result = m_library.getFileDuration(m_handle, &ms);
    if (result != 0) {
        LogWrite("GetFileTotalTime: HB_PLAY2_GetFileDuration error[%d]", result);
        return 0;
    }
    // The total is in whole seconds, rounded down, while GetCurPlayTime answers in milliseconds:
    // 90500 ms gives 90 here.
    return ms / 1000;
}

uint32_t CHBNPlayCtrl::GetCurPlayTime() {
    DWORD ms = 0;
    if (m_handle == nullptr) return 0;
    int32_t result = m_library.getPlayDuration(m_handle, &ms);
    if (result != 0) {
        LogWrite("GetCurPlayTime: HB_PLAY2_GetPlayDuration error[%d]", result);
        return 0;
    }
    return ms;
}

void CHBNPlayCtrl::SetCurPlayTime(uint32_t ms, int32_t) {
    if (m_handle == nullptr) return;
    int32_t result = m_library.seekByTime(m_handle, ms);
    if (result != 0) LogWrite("SetCurPlayTime: HB_PLAY2_SeekByTime error[%d]", result);
}

void CHBNPlayCtrl::ApplySpeed() {
    // ldexp turns the exponent into the factor: -3 gives 0.125, 0 gives 1.0 and 3 gives 8.0.
    // Without a handle the new exponent is only remembered.
    if (m_handle != nullptr) m_library.setSpeed(m_handle, std::ldexp(1.0f, m_speed.Exponent()));
}

int32_t CHBNPlayCtrl::SetSpeed(int32_t step) {
    m_speed.Step(step);
    ApplySpeed();
    return 0;
}

int32_t CHBNPlayCtrl::SetSpeedEx(int32_t level, BOOL defer) {
    if (defer) {
        // A deferred level is taken as a relative step, so 4 means one step faster here, not 4x.
        // The library is not told yet; m_pendingSpeed, guarded by m_overlayMutex, marks the change
        // as waiting.
        m_speed.Step(level);
        std::lock_guard<std::mutex> lock(m_overlayMutex);
        m_pendingSpeed = kSpeedPending;
        return 0;
    }
    if (level == 0) return 0;
    m_speed.SetLevel(level);
    ApplySpeed();
    return 0;
}

void CHBNPlayCtrl::RestartPlay() {
    if (m_handle != nullptr) m_library.play(m_handle);
}

int32_t CHBNPlayCtrl::Pause() {
    HbPlayHandle handle = m_handle;
    // Each call toggles the state, and resuming is simply another play on the same handle.
    if (m_paused) {
        if (handle != nullptr) m_library.play(handle);
        m_paused = 0;
    } else {
        if (handle != nullptr) m_library.pause(handle);
        m_paused = 1;
    }
    return 0;
}

int32_t CHBNPlayCtrl::GetImage(HWND, const char* path) {
    if (path == nullptr || path[0] == '\0') return kPlayCtrlBadArgument;
    HbPlayHandle handle = m_handle;
    if (handle == nullptr) return kPlayCtrlNoPicture;
    int32_t result = EndsWithBmp(path) ? m_library.snapshotToBmp(handle, path)
                                       : m_library.snapshotToJpeg(handle, path, kJpegQuality);
    if (result != 0) {
        LogWrite("GetImage: HB_PLAY2_SnapshotToBmpFileA or HB_PLAY2_SnapshotToJpegFileA error[%d]", result);
        return kPlayCtrlNoPicture;
    }
    Notify(kPlayEventSnapshot, 1, const_cast<char*>(path), nullptr);
    return 0;
}

// Searching for null finds the lowest free number, which is how SetPlayRender picks one. The
// result is the index plus 1, so 0 can mean not found: a window at index 4 has viewport 5.
DWORD CHBNPlayCtrl::ViewportOf(HWND window) const {
    for (int i = 0; i < kViewports; ++i)
        if (m_viewports[size_t(i)] == window) return DWORD(i + 1);
    return 0;
}

int32_t CHBNPlayCtrl::SetDigitalZoom(HWND window, const RECT* source) {
    if (m_handle == nullptr) return kPlayCtrlBadArgument;
    DWORD number;
    {
        CWinMutexLock lock(m_lock);
        // The lock covers just the table lookup and is released before the library call.
        number = window == m_playWindow ? 0 : ViewportOf(window);
    }
    int32_t result = AddViewport(number, window, source);
    if (result != 0) {
        LogWrite("SetDigitalZoom: HB_PLAY2_AddViewport error[%d]", result);
        return kPlayCtrlLibraryFailed;
    }
    return 0;
}

int32_t CHBNPlayCtrl::SetPlayRender(HWND render, HWND zoomOwner) {
    CWinMutexLock lock(m_lock);
    // The zoom pair is recorded before the handle is checked, so it stays set even when the call
    // then fails.
    if (zoomOwner != nullptr) {
        m_zoomWindow = render;
        m_zoomOwner = zoomOwner;
    }
    if (m_handle == nullptr) return kPlayCtrlBadArgument;
    DWORD number = ViewportOf(nullptr);
    // All 15 render viewports are taken.
    if (number == 0) return kPlayCtrlNoRender;
    int32_t result = AddViewport(number, render, nullptr);
    if (result != 0) {
        LogWrite("SetPlayRender: HB_PLAY2_AddViewport error[%d]", result);
        return kPlayCtrlNoRender;
    }
    // The slot is claimed only after the library accepted the viewport, so a failure leaves the
    // number free.
    m_viewports[number - 1] = render;
    ZPlayRenderChange change{render, kRenderAdded, 1};
    Notify(kPlayEventRenderChange, 0, &change, nullptr);
    return 0;
}

void CHBNPlayCtrl::DropRender(HWND window, bool tellLibrary) {
    // Null must not reach ViewportOf, which would answer with a free slot instead of a window's
    // own. With tellLibrary false only the table entry is cleared.
    DWORD number = window != nullptr ? ViewportOf(window) : 0;
    if (number == 0) return;
    if (tellLibrary) m_library.removeViewport(m_handle, number);
    m_viewports[number - 1] = nullptr;
}

void CHBNPlayCtrl::ClosePlayRender(HWND render) {
    CWinMutexLock lock(m_lock);
    if (m_handle == nullptr) return;
    DropRender(render, true);
    CloseRenderZoom(render);
    ZPlayRenderChange change{render, kRenderRemoved, 1};
    Notify(kPlayEventRenderChange, 0, &change, nullptr);
}

int32_t CHBNPlayCtrl::GetVideoInfo(ZVideoInfo* info, HWND) {
    if (info == nullptr) return 0;
    // Set before the handle check, so the caller gets -1 even when nothing is open. Width and
    // height are written only on success.
    info->rateMode = -1;
    if (m_handle == nullptr) return 0;
    LONG width = 0, height = 0;
    int32_t result = m_library.getPictureSize(m_handle, &width, &height);
    if (result == 0) {
        info->width = width;
        info->height = height;
    }
    return result;
}

int32_t CHBNPlayCtrl::GetBufferedFrames() {
    DWORD frames = 0;
    // -1 means no count is available, as distinct from an empty buffer, which gives 0.
    if (m_handle == nullptr || m_library.getBufferedFrameCount(m_handle, &frames) != 0) return -1;
    return int32_t(frames);
}

bool CHBNPlayCtrl::ReadStreamTime(ZFrameTime* time) {
    if (m_handle == nullptr) return false;
    HbDecodedFrame frame{};
    if (m_library.getDecodeFrame(m_handle, 0, &frame) != 0) return false;
    *time = ZFrameTime{frame.year, frame.month, frame.day, frame.hour, frame.minute, frame.second};
    return true;
}

int32_t CHBNPlayCtrl::GetFrameTime(ZFrameTime* first, ZFrameTime* current) {
    // Returns 1 only when both times were written; every path that returns 0 leaves them
    // untouched. The first time must already be known.
    if (!m_frameTimeOn || !m_firstTimeKnown || first == nullptr || current == nullptr || m_handle == nullptr) return 0;
    HbDecodedFrame frame{};
    int32_t result = m_library.getDecodeFrame(m_handle, 0, &frame);
    if (result != 0) {
        LogWrite("GetFrameTime: HB_PLAY2_GetDecodeFrame error[%d]", result);
        return 0;
    }
    *first = m_firstTime;
    *current = ZFrameTime{frame.year, frame.month, frame.day, frame.hour, frame.minute, frame.second};
    return 1;
}

int32_t CHBNPlayCtrl::ResetSourceBuffer() {
    if (m_handle == nullptr) return 0;
    // The function table has no reset call, so the handle is stopped and played again while
    // staying open, with its viewports still recorded.
    m_library.stop(m_handle);
    m_library.play(m_handle);
    return 0;
}

int32_t CHBNPlayCtrl::SetMute(BOOL mute) {
    // The choice is stored even if switching the sound then fails, and the caller gets 0 either
    // way.
    m_mute = mute ? 1 : 0;
    if (mute)
        CloseSound();
    else
        OpenSound();
    return 0;
}
