/*
 * Plays one channel of the Tav engine and passes the frames it is fed on to the recorder. The
 * first frames settle the stream kind, which decides whether an extension header is stripped
 * before decoding, whether display items are drawn and which bytes are recorded. Opens, closes,
 * render-window changes and recording calls share one library-wide lock, which the recorder uses
 * too; feeding frames to the engine does not take it. An open that fails gives its Tav_Init back
 * at once, otherwise Close does. Snapshots run in the background and must end before the channel
 * closes.
 */
#include "playctrl/tav/CTavPlayCtrl.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "common/CWinMutexLock.h"
#include "common/LogWrite.h"
#include "common/ModulePath.h"
#include "common/WinMutex.h"
#include "platform/Clock.h"
#include "platform/ui/WindowHandle.h"
#include "playctrl/record/RecordingWriters.h"
#include "playctrl/shared/ZoomParent.h"
#include "playctrl/tav/OverlayDraw.h"
#include "playsdk/TavPlaySdkEx.h"
#include "record/CMatroskaRec.h"
#include "stream/ZFrameHeader.h"

namespace {
constexpr size_t kFrameHeaderBytes = sizeof(ZFrameHeader);
// A loaded machine may keep the channel drawing, or the next picture (which
// the engine writes the snapshot with) from coming, for seconds.
constexpr int kSnapshotPolls = 100;
// With 100 polls this makes about ten seconds of sleep for each of the two waits: until the engine
// takes the request and until the file appears.
constexpr uint32_t kSnapshotPollMs = 100;
constexpr size_t kSnapshotPathBytes = 260;

// One lock for every object of the library: opens, closes and render windows.
CWinMutex& LibraryLock() {
    // The same thread must be able to take it again: ClosePlayRender holds it while calling
    // StopWndRecord, which locks too.
    static CWinMutex lock;
    return lock;
}

// Copied rather than read through a cast pointer, because an address such as header + 6 need not
// be aligned for a uint32_t.
uint32_t ReadLe32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// ZevoRecordMKV lies in the folder that holds the adapter's own folder.
void SetMatroskaFolderOnce() {
    CMatroskaRec& loader = CMatroskaRec::Instance();
    // The folder is shared by the process, so one that is already set, by a test or an earlier
    // object, is kept.
    if (!loader.ModuleDir().empty()) return;
    std::string path = GetModulePathOf(reinterpret_cast<const void*>(&SetMatroskaFolderOnce));
    size_t own = path.find("/ZevoPlayCtrlTav");
    // A module at "/opt/app/ZevoPlayCtrlTav/x.so" gives "/opt/app/". Without that folder name in
    // the path the module's own folder is used, again with its final slash.
    loader.SetModuleDir(own != std::string::npos ? path.substr(0, own + 1) : path.substr(0, path.rfind('/') + 1));
}
}  // namespace

CTavPlayCtrl::CTavPlayCtrl()
    : m_osd(SystemClock()),
      m_recorder(
          LibraryLock(),
          [this](const RecordRequest& request, RecordingFile& file) { return OpenRecording(request, file); },
          [this](int32_t kind, int32_t flag, HWND window, const char* fileName) {
              Notify(kind, flag, window, const_cast<char*>(fileName));
          }) {
    SetMatroskaFolderOnce();
}

CTavPlayCtrl::~CTavPlayCtrl() {
    // A snapshot under way reads the channel: it ends before the channel closes.
    m_snapshots.Shutdown();
    Close();
}

void CTavPlayCtrl::Notify(int32_t kind, int32_t flag, void* data, void* extra) {
    m_callback.Call(kind, flag, data, extra);
}

int32_t CTavPlayCtrl::SetCallback(ZPlayCtrlEventProc callback, void* user) {
    m_callback.Set(callback, user);
    return 0;
}

int32_t CTavPlayCtrl::OpenStream(HWND window, BOOL live, const uint8_t* header, int32_t headerLength) {
    CWinMutexLock lock(LibraryLock());
    m_openMode = live ? kOpenModeLive : kOpenModeRecorded;
    if (Tav_Init() != 0) return kPlayCtrlOpenFailed;
    void* channel = Tav_OpenStream(window, header, headerLength);
    if (channel == nullptr) {
        // Balances the Tav_Init above; with no channel set, Close would not do it.
        Tav_Uninit();
        return kPlayCtrlOpenFailed;
    }
    m_channel = channel;
    m_vendorHeader.clear();
    // The vendor bytes are kept only as far as the given length holds them.
    uint32_t vendorLength = 0;
    size_t available = 0;
    // A null or short header leaves both lengths at zero: the stream still opens, only without
    // vendor bytes for its recordings.
    if (header != nullptr && headerLength >= kStreamHeaderPrefix) {
        vendorLength = ReadLe32(header + 6);
        available = size_t(headerLength) - kStreamHeaderPrefix;
    }
    if (vendorLength > 0) {
        if (vendorLength > available) {
            LogWrite("CTavPlayCtrl::OpenStream vendor header %u bytes, %zu given", vendorLength, available);
            // With 40 bytes after the prefix and a stated length of 100, 40 are kept. This also
            // keeps the assign below inside the caller's buffer.
            vendorLength = uint32_t(available);
        }
        m_vendorHeader.assign(header + kStreamHeaderPrefix, header + kStreamHeaderPrefix + vendorLength);
    }
    m_opened = true;
    m_playWindow = window;
    m_drawNotifyWindow = nullptr;
    // Each open starts undecided, and InputData asks DetectKind until a frame settles it.
    m_kind = StreamKind::Unknown;
    m_drawWindows.clear();
    m_osd.Clear();
    return kPlayCtrlOk;
}

// A tag in the payload wins over the frame type. Without a tag only a video key frame settles the
// stream as plain; any other frame leaves it unknown, so the next one is looked at again.
void CTavPlayCtrl::DetectKind(const uint8_t* payload, size_t payloadLength, uint32_t frameType) {
    StreamKind tag = PayloadTag(payload, payloadLength);
    if (tag == StreamKind::Hbms) {
        // The window list is shared with the render-window operations.
        CWinMutexLock lock(LibraryLock());
        m_kind = StreamKind::Hbms;
        RegisterOsdWindow(m_playWindow);
    } else if (tag == StreamKind::Msv2) {
        m_kind = StreamKind::Msv2;
    } else if (frameType == kZFrameTypeVideoKey) {
        m_kind = StreamKind::Plain;
    }
}

// The caller holds the library lock, which guards the list. The list keeps a window from being
// registered twice.
void CTavPlayCtrl::RegisterOsdWindow(HWND window) {
    if (std::find(m_drawWindows.begin(), m_drawWindows.end(), window) != m_drawWindows.end()) return;
    Tav_RegisterDrawFun(m_channel, window, &CTavPlayCtrl::OnDraw, this);
    m_drawWindows.push_back(window);
}

// Checks the frame, strips it if its kind asks for that, decodes it and then records it. A
// malformed frame gives -1 before the engine or the recorder sees it.
int32_t CTavPlayCtrl::InputData(const uint8_t* frame, int32_t length, int32_t /*frameType*/) {
    if (m_channel == nullptr || frame == nullptr || length <= 0) return -1;
    if (size_t(length) < kFrameHeaderBytes || ReadLe32(frame) != kZFrameMagic) return -1;
    uint32_t frameType = ReadLe32(frame + 8);
    size_t payloadLength = ReadLe32(frame + 28);
    // The payload must lie inside what the caller handed over.
    if (payloadLength > size_t(length) - kFrameHeaderBytes) {
        LogWrite("CTavPlayCtrl::InputData payload %zu bytes in a frame of %d", payloadLength, length);
        return -1;
    }
    const uint8_t* payload = frame + kFrameHeaderBytes;
    bool isAudio = frameType == kZFrameTypeAudio;
    // Muting only keeps sound from the engine; the recorder below still gets it.
    bool toDecoder = !(m_mute && isAudio);

    if (m_kind == StreamKind::Unknown) DetectKind(payload, payloadLength, frameType);

    const uint8_t* decoded = frame;
    // Counted from the stated payload, so surplus bytes after it are neither decoded nor recorded.
    size_t decodedLength = payloadLength + kFrameHeaderBytes;
    if (m_kind == StreamKind::Hbms || m_kind == StreamKind::Msv2) {
        // A failed update only costs the display items of this frame: it is logged, and the frame
        // goes on.
        if (m_kind == StreamKind::Hbms && !isAudio && !m_osd.Update(payload, payloadLength, frameType == 1)) {
            LogWrite("CTavPlayCtrl::InputData HBMS header larger than its payload (%zu bytes)", payloadLength);
        }
        std::vector<uint8_t>& strip = isAudio ? m_audioStrip : m_videoStrip;
        size_t capacity = isAudio ? kAudioStripBytes : kVideoStripBytes;
        // The buffer is kept between frames, so memory is reserved on first use and again after
        // Close has freed it.
        if (strip.capacity() < capacity) strip.reserve(capacity);
        if (!StripExtension(frame, payloadLength, capacity, strip)) {
            LogWrite("CTavPlayCtrl::InputData dropped frame %u: extension header does not fit (%zu bytes)",
                     ReadLe32(frame + 4), payloadLength);
            // The frame is lost to the recording as well, since the recorder is reached only
            // further down.
            return -1;
        }
        decoded = strip.data();
        decodedLength = strip.size();
    }
    int32_t result = 0;
    if (toDecoder) {
        result = Tav_InputData(m_channel, decoded, int32_t(decodedLength));
        // A sound block is answered with the bytes queued for the speaker.
        if (isAudio && result > 0) result = 0;
        // Sound is recorded whatever the speaker does, as it is while muted, and
        // a picture too large to decode as it came.
        if (result != 0 && !isAudio && result != kTavPictureTooLarge) return result;
    }
    // HBMS recordings keep the extension header (the raw format carries it).
    if (m_kind == StreamKind::Hbms) {
        m_recorder.Write(frame, int32_t(payloadLength + kFrameHeaderBytes));
    } else {
        m_recorder.Write(decoded, int32_t(decodedLength));
    }
    // The window says why it shows nothing.
    if (result == kTavPictureTooLarge) return kPlayCtrlPictureTooLarge;
    return result;
}

int32_t CTavPlayCtrl::OpenFile(HWND window, const char* path) {
    // The mode is set although the open fails; Close chooses its engine call by it.
    m_openMode = kOpenModeFile;
    if (Tav_Init() != 0) return kPlayCtrlOpenFileFailed;
    {
        CWinMutexLock lock(LibraryLock());
        // The engine plays live streams only: its file open never yields a channel.
        Tav_OpenFile(window, path);
    }
    Tav_Uninit();
    return kPlayCtrlOpenFileFailed;
}

// Sets only the mode and the channel. m_opened, the play window and the stream kind stay as they
// were.
int32_t CTavPlayCtrl::OpenAudio(int32_t codec, int32_t sampleRate, int32_t blockLength) {
    CWinMutexLock lock(LibraryLock());
    m_openMode = kOpenModeAudio;
    if (Tav_Init() != 0) return kPlayCtrlOpenFailed;
    void* channel = Tav_OpenAudio(codec, sampleRate, blockLength);
    if (channel == nullptr) {
        Tav_Uninit();
        return kPlayCtrlOpenFailed;
    }
    m_channel = channel;
    return kPlayCtrlOk;
}

int32_t CTavPlayCtrl::InputAudio(const void* data, int32_t length, int32_t codec, int32_t sampleRate) {
    if (m_channel == nullptr || data == nullptr || length <= 0) return kPlayCtrlBadArgument;
    Tav_InputAudio(m_channel, static_cast<const uint8_t*>(data), length, codec, sampleRate);
    return kPlayCtrlOk;
}

// Always answers 0, even when the engine refuses or no channel is open; CloseSound passes the
// engine's answer on.
int32_t CTavPlayCtrl::OpenSound() {
    if (m_channel != nullptr) Tav_OpenSound(m_channel);
    m_soundOpen = 1;
    return 0;
}

int32_t CTavPlayCtrl::CloseSound() {
    int32_t result = m_channel != nullptr ? Tav_CloseSound(m_channel) : 0;
    m_soundOpen = 0;
    return result;
}

// Both callers hold the library lock, so the parent is told by a posted message and its handler
// does not run inside this call. The window is used twice before it is cleared, so the clearing
// comes last.
void CTavPlayCtrl::ForgetZoom(bool closeTee, LPARAM lParam) {
    if (closeTee && m_channel != nullptr) Tav_ClosePlayInfiTee(m_channel, m_zoomWindow);
    TellZoomParent(m_zoomWindow, lParam, false);
    m_zoomWindow = nullptr;
    m_zoomOwner = nullptr;
}

// May be called again, as the destructor does: without a channel the engine calls are skipped and
// the rest finds nothing left to end.
void CTavPlayCtrl::Close() {
    CWinMutexLock lock(LibraryLock());
    // Cleared first, because a snapshot waiting for its file watches this state without taking the
    // lock.
    m_opened = false;
    if (m_channel != nullptr) {
        if (m_openMode == kOpenModeFile) {
            Tav_CloseFile(m_channel);
            m_channel = nullptr;
            Tav_Uninit();
        } else if (m_openMode == kOpenModeAudio) {
            Tav_CloseStream(m_channel);
            m_channel = nullptr;
            Tav_Uninit();
        } else {
            // The zoom window hangs on the channel, so it is closed while the channel still
            // exists.
            if (m_zoomWindow != nullptr && m_zoomOwner == m_playWindow) ForgetZoom(true, 0);
            Tav_CloseStream(m_channel);
            m_channel = nullptr;
            ZPlayRenderChange change{m_playWindow, kRenderStreamClosed, 0};
            // Sent after m_channel is cleared, so a callback that calls back into this object
            // finds no channel; the change still names the old play window.
            Notify(kPlayEventRenderChange, 0, &change, nullptr);
            m_playWindow = nullptr;
            Tav_Uninit();
        }
    }
    // Outside the channel test, so recordings end even when no channel is open.
    m_recorder.StopAll();
    // Sound stays off for the next open as well, until SetMute(FALSE) is called.
    m_mute = 1;
    // Swapping with an empty vector gives the memory back; clear() would keep the reserved
    // capacity.
    std::vector<uint8_t>().swap(m_videoStrip);
    std::vector<uint8_t>().swap(m_audioStrip);
    std::vector<uint8_t>().swap(m_vendorHeader);
}

// Called by the recorder with the library lock held.
int32_t CTavPlayCtrl::OpenRecording(const RecordRequest& request, RecordingFile& file) {
    RecordRequest asked = request;
    // An HBMS stream keeps its display items only in the raw format.
    if (!asked.main && m_kind == StreamKind::Hbms) asked.format = kRecordFormatRaw;
    // The zeros matter: GetVideoInfo leaves width and height untouched when the object is not
    // open.
    ZVideoInfo info{0, 0, -1};
    GetVideoInfo(&info, m_playWindow);
    return OpenMakerRecording(asked, info.width, info.height, m_vendorHeader, file);
}

int32_t CTavPlayCtrl::StartRecord(const char* name, int32_t limitType, int32_t limit) {
    if (name == nullptr || name[0] == '\0') return kPlayCtrlBadArgument;
    CWinMutexLock lock(LibraryLock());
    return m_recorder.StartRecord(name, limitType, limit, m_playWindow);
}

int32_t CTavPlayCtrl::StartWndRecord(const char* name, int32_t limitType, int32_t limit, int32_t format, HWND window) {
    CWinMutexLock lock(LibraryLock());
    // Nothing to record without a window (a closed object has no play window).
    if (name == nullptr || name[0] == '\0' || RecordedWindow(window) == nullptr) return kPlayCtrlBadArgument;
    // The recorder gets the window as the caller gave it and the one the recording is kept under.
    // Stopping and asking go through RecordedWindow too, so they find the same recording.
    return m_recorder.StartWndRecord(name, limitType, limit, format, window, RecordedWindow(window));
}

void CTavPlayCtrl::StopWndRecord(HWND window) {
    CWinMutexLock lock(LibraryLock());
    m_recorder.StopWndRecord(RecordedWindow(window));
}

int32_t CTavPlayCtrl::IsWndRecording(HWND window) {
    CWinMutexLock lock(LibraryLock());
    return m_recorder.IsWndRecording(RecordedWindow(window));
}

int32_t CTavPlayCtrl::SetDigitalZoom(HWND window, const RECT* source) {
    CWinMutexLock lock(LibraryLock());
    if (m_channel == nullptr) return -1;
    return Tav_SetDigitalZoom(m_channel, window, source);
}

// Without a channel this answers 0 and does nothing; a refusal by the engine gives -1 and no
// event.
int32_t CTavPlayCtrl::SetPlayRender(HWND render, HWND zoomOwner) {
    CWinMutexLock lock(LibraryLock());
    if (m_channel == nullptr) return 0;
    if (Tav_SetPlayInfiTee(m_channel, render, 1) != 0) return -1;
    if (m_kind == StreamKind::Hbms) RegisterOsdWindow(render);
    // One zoom pair is remembered, so a later zoom window takes the place of the earlier one.
    if (zoomOwner != nullptr) {
        m_zoomWindow = render;
        m_zoomOwner = zoomOwner;
    }
    ZPlayRenderChange change{render, kRenderAdded, 1};
    Notify(kPlayEventRenderChange, 0, &change, nullptr);
    return 0;
}

void CTavPlayCtrl::ClosePlayRender(HWND render) {
    CWinMutexLock lock(LibraryLock());
    if (m_channel == nullptr) return;
    Tav_ClosePlayInfiTee(m_channel, render);
    if (m_kind == StreamKind::Hbms) {
        // Taking the window off the list lets a later SetPlayRender register it for drawing again.
        m_drawWindows.erase(std::remove(m_drawWindows.begin(), m_drawWindows.end(), render), m_drawWindows.end());
    }
    // Closing the followed window takes its zoom window along and tells the parent. Closing the
    // zoom window itself only forgets the pair, as the engine call above has already closed it.
    if (m_zoomWindow != nullptr && render == m_zoomOwner) {
        ForgetZoom(true, 0);
    } else if (m_zoomWindow != nullptr && render == m_zoomWindow) {
        m_zoomWindow = nullptr;
        m_zoomOwner = nullptr;
    }
    StopWndRecord(render);
    ZPlayRenderChange change{render, kRenderRemoved, 0};
    Notify(kPlayEventRenderChange, 0, &change, nullptr);
}

int32_t CTavPlayCtrl::GetVideoInfo(ZVideoInfo* info, HWND window) {
    if (info == nullptr) return 0;
    if (!Opened() || m_channel == nullptr) {
        // -1 means the mode is unknown, and SwapRender then leaves the scale alone.
        info->rateMode = -1;
        return 0;
    }
    // The engine starts from the caller's values, so whatever it does not fill in comes back
    // unchanged.
    int32_t out[3] = {info->width, info->height, info->rateMode};
    int32_t result = Tav_GetVideoInfo(m_channel, out, window);
    info->width = out[0];
    info->height = out[1];
    info->rateMode = out[2];
    return result;
}

int32_t CTavPlayCtrl::SetScreenScale(HWND window, int32_t rateMode) {
    if (!IsWindow(window) || Tav_SetScreenScale(m_channel, window, rateMode) != 0) return kPlayCtrlRateRefused;
    return 0;
}

int32_t CTavPlayCtrl::SetMsgWnd(HWND window) { return Tav_SetMsgWnd(m_channel, window); }

int32_t CTavPlayCtrl::SetOverlayText(HWND window, const char* text) {
    {
        // OnDraw takes this mutex while drawing, so it is released before the engine is called
        // below.
        std::lock_guard<std::mutex> lock(m_overlayMutex);
        m_overlayText = text != nullptr ? text : "";
        m_overlayWindow = text != nullptr ? window : nullptr;
    }
    // An HBMS stream has the draw callback on all of its windows already.
    if (m_kind == StreamKind::Hbms) return 0;
    // A null text removes the draw callback along with the text.
    TavDrawCallback callback = text != nullptr ? &CTavPlayCtrl::OnDraw : nullptr;
    if (Tav_RegisterDrawFun(m_channel, window, callback, this) != 0) return kPlayCtrlNoDrawCallback;
    return 0;
}

int32_t CTavPlayCtrl::OnDraw(QPainter* painter, const RECT* rect, void* user) {
    auto* self = static_cast<CTavPlayCtrl*>(user);
    if (self == nullptr || painter == nullptr || rect == nullptr) return 1;
    std::string overlay;
    {
        // The text is copied under the mutex and drawn after its release, so a slow drawing does
        // not hold up SetOverlayText.
        std::lock_guard<std::mutex> lock(self->m_overlayMutex);
        if (self->m_overlayWindow != nullptr) overlay = self->m_overlayText;
    }
    DrawOverlay(*painter, *rect, self->m_osd.Snapshot(), overlay);
    return 1;
}

int32_t CTavPlayCtrl::OnDrawNotify(QPainter* painter, const RECT* rect, void* user) {
    auto* self = static_cast<CTavPlayCtrl*>(user);
    if (self != nullptr) self->Notify(kPlayEventDrawn, 0, painter, const_cast<RECT*>(rect));
    return 0;
}

int32_t CTavPlayCtrl::EnableDrawNotify(HWND window, BOOL on) {
    m_drawNotifyWindow = on ? window : nullptr;
    TavDrawCallback callback = on ? &CTavPlayCtrl::OnDrawNotify : nullptr;
    if (Tav_RegisterDrawFun(m_channel, window, callback, this) != 0) return kPlayCtrlNoDrawCallback;
    return 0;
}

// Window `a` takes over what `b` had: its recording, its zoom window, its draw notification and
// its scale mode. What `a` had of the first two is ended.
int32_t CTavPlayCtrl::SwapRender(HWND a, HWND b, HWND zoomWindow, const RECT* zoomSource) {
    CWinMutexLock lock(LibraryLock());
    m_recorder.SwapWindows(a, b);
    if (zoomWindow != nullptr && zoomWindow == m_zoomWindow) {
        // The zoom window followed `a`, whose place is taken, so it is closed and its parent gets
        // 0. In the other branch it followed `b` and now follows `a`, and the parent gets that
        // handle.
        if (m_zoomOwner == a) {
            if (m_channel != nullptr) {
                Tav_ClosePlayInfiTee(m_channel, m_zoomWindow);
                Tav_SetDigitalZoom(m_channel, a, nullptr);
            }
            TellZoomParent(m_zoomWindow, 0, true);
            m_zoomWindow = nullptr;
            m_zoomOwner = nullptr;
        } else if (m_zoomOwner == b) {
            TellZoomParent(m_zoomWindow, reinterpret_cast<LPARAM>(a), true);
            m_zoomOwner = a;
            if (m_channel != nullptr) Tav_SetDigitalZoom(m_channel, a, zoomSource);
        }
    }
    // Recordings and the zoom pair are settled even without a channel; what follows needs the
    // engine.
    if (m_channel == nullptr) return 0;
    ZVideoInfo infoA{0, 0, -1};
    ZVideoInfo infoB{0, 0, -1};
    GetVideoInfo(&infoA, a);
    GetVideoInfo(&infoB, b);
    int32_t mode = infoB.rateMode;
    if (m_drawNotifyWindow != nullptr && m_drawNotifyWindow == b) {
        // The order matters: EnableDrawNotify remembers a single window, so switching `b` off last
        // would wipe out the entry for `a`.
        EnableDrawNotify(b, FALSE);
        EnableDrawNotify(a, TRUE);
        mode = 0;
    }
    Notify(kPlayEventSwapRender, 0, a, b);
    // Only when both modes are known and differ: with 0 on `a` and 1 on `b`, `a` is set to 1; a -1
    // on either side changes nothing.
    if (infoA.rateMode != -1 && mode != -1 && infoA.rateMode != mode) Tav_SetScreenScale(m_channel, a, mode);
    return 0;
}

int32_t CTavPlayCtrl::SetMute(BOOL mute) {
    m_mute = mute ? 1 : 0;
    return 0;
}

int32_t CTavPlayCtrl::RefreshHwnd(HWND window) {
    if (m_channel != nullptr) Tav_RefreshHwnd(m_channel, window);
    return 0;
}

int32_t CTavPlayCtrl::InterceptShow(HWND window, BOOL stop) {
    if (m_channel == nullptr) return -1;
    int32_t result = Tav_InterceptShow(m_channel, window, stop);
    // The zoom window is stopped or resumed together with the window it follows, and its result is
    // then the one returned.
    if (result == 0 && m_zoomWindow != nullptr && window == m_zoomOwner) {
        return Tav_InterceptShow(m_channel, m_zoomWindow, stop);
    }
    return result;
}

int32_t CTavPlayCtrl::StartSmooth() { return m_channel != nullptr ? Tav_StartSmooth(m_channel) : -1; }

int32_t CTavPlayCtrl::StopSmooth() { return m_channel != nullptr ? Tav_StopSmooth(m_channel) : -1; }

// Returns 0 at once, before anything is written. Success is told later by kPlayEventSnapshot; a
// snapshot that fails sends no event.
int32_t CTavPlayCtrl::GetImage(HWND window, const char* path) {
    if (m_channel == nullptr) return 0;
    // The object's end waits for the snapshot (see the destructor).
    m_snapshots.Run("snapshot", [this, target = std::string(path != nullptr ? path : ""), channel = m_channel, window] {
        SnapshotWorker(target, channel, window);
    });
    return 0;
}

void CTavPlayCtrl::SnapshotWorker(std::string path, void* channel, HWND window) {
    // The engine keeps one pending snapshot per window: a second request
    // would take the first one's place, so snapshots are taken one by one.
    std::lock_guard<std::mutex> order(m_snapshotOrder);
    bool wantJpeg = path.size() >= 3 && path.compare(path.size() - 3, 3, "jpg") == 0;
    std::string written = path;
    if (wantJpeg) {
        // "/tmp/a.jpg" is first written as "/tmp/a.bmp"; a name without the dot, such as
        // "/tmp/ajpg", becomes "/tmp/ajpg.bmp".
        size_t dot = path.rfind(".jpg");
        written = dot == std::string::npos ? path + ".bmp" : path.substr(0, dot) + ".bmp";
    }
    // A channel busy drawing (a picture can take longer than the engine's
    // 100 ms wait on a loaded machine) is asked again rather than dropping the request.
    int32_t asked = kTavBusy;
    for (int attempt = 0; asked == kTavBusy && attempt < kSnapshotPolls; ++attempt) {
        if (attempt > 0) SystemClock().SleepMs(kSnapshotPollMs);
        // The engine does not check its channel handles: ask only while the
        // channel is still this object's, with Close held off.
        CWinMutexLock lock(LibraryLock());
        if (!Opened() || m_channel != channel || m_snapshots.StopRequested()) return;
        asked = Tav_Snapshot(channel, window, written.c_str());
    }
    if (asked != 0) return;
    int polls = 0;
    while (Opened() && !m_snapshots.StopRequested() && !FileExists(written)) {
        if (++polls > kSnapshotPolls) return;
        SystemClock().SleepMs(kSnapshotPollMs);
    }
    // The loop also ends when the object closes or a stop is requested, so the file has to be
    // looked for once more.
    if (!FileExists(written)) return;
    if (wantJpeg) {
        QImage picture;
        bool converted = picture.load(QString::fromLocal8Bit(written.c_str()), "BMP") &&
                         picture.save(QString::fromLocal8Bit(path.c_str()), "JPG");
        // The bitmap is only a step on the way to the JPEG and goes whether or not the conversion
        // worked.
        std::remove(written.c_str());
        // A picture that could not be converted is not reported as written.
        if (!converted) {
            LogWrite("CTavPlayCtrl snapshot: converting %s to JPEG failed", written.c_str());
            return;
        }
        written = path;
    }
    char buffer[kSnapshotPathBytes] = {};
    // A path longer than 259 characters is cut in the event, though the file itself keeps its full
    // name.
    std::snprintf(buffer, sizeof(buffer), "%s", written.c_str());
    // The buffer lives on this thread's stack, so a receiver that needs the path after the call
    // must copy it.
    if (Opened()) Notify(kPlayEventSnapshot, 1, buffer, nullptr);
}
