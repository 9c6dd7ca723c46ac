/*
 * Runs video sessions in the windows of a split layout and lets several windows share one session
 * when they show the same live channel. By window handle, m_own holds the session a window runs,
 * m_viewers the session of another window it draws from, and m_pending a session started for a
 * stream-level switch; each entry owns one reference. Plays funnel into PlaySteps, which clears
 * the window before joining or starting a session. Sessions and the layout report to a hidden
 * window, whose WindowProc updates texts, finishes switches or relays notices. m_mutex guards the
 * maps, while CStackManage has its own lock.
 */
#include "playwnd/CVideoPlayWnd.h"

#include <QObject>
#include <QWidget>

#include <vector>

#include "common/CWinMutexLock.h"
#include "common/DebugPrintf.h"
#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "p2pmanage/IZP2PManage.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playctrl/loader/DecoderModules.h"
#include "playwnd/PlayRequest.h"
#include "playwnd/ZPlayWndNotice.h"
#include "playwnd/session/CStreamDataEx.h"

namespace {

// Longest wait for the play mutex in PlayWindow, MoveSharedStream and OnSessionLink, which give up
// after it. Most queries use 0 and give up at once.
constexpr uint32_t kLockWaitMs = 100;

// Holds the play mutex when it was taken; `Taken` tells.
class TryLockGuard {
public:
    // The object exists even when the lock was refused, so a caller has to test Taken before it
    // touches the session maps.
    TryLockGuard(CWinMutex& mutex, uint32_t ms) : m_mutex(mutex), m_taken(mutex.TryLock(ms)) {}
    ~TryLockGuard() {
        if (m_taken) m_mutex.Unlock();
    }
    TryLockGuard(const TryLockGuard&) = delete;
    TryLockGuard& operator=(const TryLockGuard&) = delete;
    bool Taken() const { return m_taken; }

private:
    CWinMutex& m_mutex;
    bool m_taken;
};

// Gives up the reference a map entry held. Viewers may still hold references to the session, but
// it no longer plays for them, which is why StopOwn detaches them first.
void StopAndRelease(CStreamDataEx* session) {
    if (session == nullptr) return;
    session->Stop();
    session->Release();
}

}  // namespace

// The destroy function is kept so that the destructor can end the layout after the sessions that
// draw into its windows. The decoder module hold taken here is given back at the end of the
// destructor.
CVideoPlayWnd::CVideoPlayWnd(InnerSeparateWnd inner)
    : CLayoutForwarder(inner.wnd), m_destroyLayout(std::move(inner.destroy)) {
    m_language = ZevoCreateLanguage();
    HoldDecPlayModules();
}

CVideoPlayWnd::~CVideoPlayWnd() {
    // Set before the widgets go, together with cutting the connections, so that their destroyed
    // signals do not start a second deletion of this object.
    m_deleting = true;
    for (const QMetaObject::Connection& connection : m_windowWatch) QObject::disconnect(connection);
    // Sessions stop while the own window, the layout and the P2P manager they were given still
    // exist. TRUE also makes later plays refuse to start.
    StopAll(TRUE);
    if (m_ownWindow) {
        // The handler captures this object, so it is removed before the window it serves is
        // deleted.
        SetMessageHandler(m_ownWindow, nullptr);
        delete m_ownWindow.data();
    }
    if (m_destroyLayout) m_destroyLayout();
    if (m_language != nullptr) m_language->Release();
    if (m_p2p != nullptr) m_p2p->Release();
    m_store.Clear();
    // The adapters unload with the last play window, unless recorded playback still holds them.
    FreeDecPlayModules();
}

HWND CVideoPlayWnd::OwnWindow() const { return m_ownWindow ? WindowHandle(m_ownWindow) : nullptr; }

// ---- the layout's operations -------------------------------------------------------------

int CVideoPlayWnd::Create(HWND parent, const RECT* rect, UINT id) {
    // On failure no own window has been made yet, and notices stay without a target.
    if (m_layout == nullptr || m_layout->Create(parent, rect, id) != 0) return -1;
    QWidget* parentWidget = WidgetFromHandle(parent);
    m_ownWindow = new QWidget(parentWidget);  // owned by the parent (or deleted by this object)
    m_ownWindow->hide();
    if (rect != nullptr)
        m_ownWindow->setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    SetDlgCtrlID(m_ownWindow, kPlayWndControlId);
    // The handler is in place before the layout learns of the window, so the first layout notice
    // already reaches WindowProc.
    SetMessageHandler(m_ownWindow,
                      [this](UINT msg, WPARAM wParam, LPARAM lParam) { return WindowProc(msg, wParam, lParam); });
    m_layout->SetNotifyWnd(WindowHandle(m_ownWindow));
    m_layout->SetNotifyMsg(WM_PLAYWND_NOTICE);
    if (m_deleteWithWindow) {
        // The owner destroys the window; its going deletes this object, once Qt has finished
        // destroying the widgets (sessions must not stop inside a widget's destructor).
        auto gone = [this] {
            // Both watched widgets lead here, and one usually goes right after the other; the flag
            // lets only the first signal delete the object.
            if (m_deleting) return;
            m_deleting = true;
            for (const QMetaObject::Connection& connection : m_windowWatch) QObject::disconnect(connection);
            if (!PostToUiThread([this] { delete this; })) delete this;
        };
        m_windowWatch.push_back(QObject::connect(m_ownWindow.data(), &QObject::destroyed, gone));
        if (QWidget* layout = m_layout->GetWnd())
            m_windowWatch.push_back(QObject::connect(layout, &QObject::destroyed, gone));
    }
    return 0;
}

// Changes only where WindowProc relays notices to; the layout itself keeps reporting to the hidden
// window. The old handle is returned so that a caller can put it back.
HWND CVideoPlayWnd::SetNotifyWnd(HWND window) {
    HWND previous = m_notifyWnd;
    m_notifyWnd = window;
    return previous;
}

int CVideoPlayWnd::SetSplit(int rows, int cols, BOOL notify) {
    // Counted before the split, since afterwards the layout knows only the new number and the
    // notice carries both.
    int before = m_layout->GetWindowCount(FALSE);
    int result = m_layout->SetSplit(rows, cols, notify);
    if (notify && result == 0) NoticeLayoutChanged(before);
    return result;
}

int CVideoPlayWnd::SetSpecialSplit(int type, BOOL notify) {
    int before = m_layout->GetWindowCount(FALSE);
    int result = m_layout->SetSpecialSplit(type, notify);
    if (notify && result == 0) NoticeLayoutChanged(before);
    return result;
}

// Packs the old cell count into the high 16 bits of the index and the new one into the low 16.
// Going from 4 cells to 9 gives 4 * 65536 + 9 = 262153, or 0x00040009.
void CVideoPlayWnd::NoticeLayoutChanged(int cellsBefore) {
    if (!m_ownWindow) return;
    ZPlayWndNotice notice{};
    notice.code = PWN_LAYOUT_CHANGED;
    notice.index = static_cast<int32_t>((uint32_t(cellsBefore & 0xFFFF) << 16) |
                                        uint32_t(m_layout->GetWindowCount(FALSE) & 0xFFFF));
    // Sent to the own window so that it takes the same relay path as the layout's notices.
    // SendMessage returns after the message is handled, so the notice can live on the stack.
    SendMessage(OwnWindow(), WM_PLAYWND_NOTICE, 0, reinterpret_cast<LPARAM>(&notice));
}


// ---- helpers ------------------------------------------------------------------------------

CStreamDataEx* CVideoPlayWnd::Find(const SessionMap& map, HWND window) {
    auto found = map.find(window);
    return found != map.end() ? found->second : nullptr;
}

CStreamDataEx* CVideoPlayWnd::ViewedOrOwn(HWND window) {
    CStreamDataEx* session = Find(m_viewers, window);
    return session != nullptr ? session : Find(m_own, window);
}

// Counts the positions a window can be found at, pooled ones included. With a total of 18, and 20
// windows with the pool against 16 without, it gives 18 + 4 = 22; a negative difference counts as
// 0.
int CVideoPlayWnd::PositionCount() {
    int pooled = m_layout->GetWindowCount(TRUE) - m_layout->GetWindowCount(FALSE);
    return m_layout->GetTotalWindowCount() + (pooled > 0 ? pooled : 0);
}

int CVideoPlayWnd::FindPosition(HWND window) {
    // Without this test, a null handle would match the first position that has no video window.
    if (window == nullptr) return -1;
    int count = PositionCount();
    for (int i = 0; i < count; ++i)
        if (m_layout->GetVideoHwnd(i) == window) return i;
    return -1;
}

void CVideoPlayWnd::SetPositionText(HWND window, bool prompt, const char* text) {
    int position = FindPosition(window);
    // A session's text can arrive after its window has left the layout; it is then dropped.
    if (position < 0) return;
    if (prompt)
        m_layout->SetWndPromptText(position, text);
    else
        m_layout->SetWndStatusText(position, text);
}

void CVideoPlayWnd::RepaintParent(HWND window) {
    QWidget* widget = WidgetFromHandle(window);
    if (widget != nullptr && widget->parentWidget() != nullptr) widget->parentWidget()->update();
}

// Loaded when the first session is made; later sessions are handed the same object.
std::shared_ptr<const SessionTexts> CVideoPlayWnd::Texts() {
    if (!m_texts) m_texts = std::make_shared<const SessionTexts>(LoadSessionTexts(m_language));
    return m_texts;
}

// Created when the first P2P record is played and kept until the destructor releases it. If
// creation gives null, the next P2P session tries again.
IZP2PManage* CVideoPlayWnd::P2PManager() {
    if (m_p2p == nullptr) m_p2p = ZCreateP2PManage();
    return m_p2p;
}

// Returns a session that is set up but not started, with one reference that passes to the caller,
// or null. Callers enter it in m_own or m_pending before calling Start.
CStreamDataEx* CVideoPlayWnd::NewSession(ZPlayCtrlEventProc callback, void* user, bool decoderNotices,
                                         const ZPlayChannelInfo& record) {
    CStreamDataEx* session = CStreamDataEx::Create();
    if (session == nullptr) return nullptr;
    session->SetOwner(OwnWindow(), Texts());
    session->SetCallback(callback, user);
    session->SetDecoderNotices(decoderNotices);
    if (record.connectType == kConnectTypeP2P) session->SetP2PManager(P2PManager());
    return session;
}

// ---- sessions of the windows --------------------------------------------------------------

bool CVideoPlayWnd::IsSameRequest(HWND window, const ZPlayChannelInfo& record) {
    if (record.connectMode != kConnectLive) return false;
    CStreamDataEx* session = Find(m_own, window);
    if (session == nullptr) session = Find(m_viewers, window);
    return session != nullptr && IsSameLiveChannel(session->Record(), record) && session->IsDecoderRunning();
}

// Adds the window as a further render target on the decoder of a session that another window owns.
// Only m_own is searched, so a viewer is attached to the owner's session and not to another
// viewer. A decoder that refuses the window is passed over and the search goes on.
bool CVideoPlayWnd::JoinSession(HWND window, const ZPlayChannelInfo& record) {
    for (auto& [owner, session] : m_own) {
        if (owner == window || !IsSameLiveChannel(session->Record(), record) || !session->IsDecoderRunning()) continue;
        IZevoPlayCtrl* decoder = session->GetDecoder();
        if (decoder == nullptr) continue;
        bool drawn = decoder->SetPlayRender(window, nullptr) == 0;
        decoder->Release();
        if (drawn) {
            // This reference belongs to the m_viewers entry; LeaveSession, DetachViewers or
            // StopAll gives it back.
            session->AddRef();
            m_viewers[window] = session;
            return true;
        }
    }
    return false;
}

// Tells whether the window was a viewer, which StopHwnd and StopWindow use to decide if an own
// session has to be stopped instead.
bool CVideoPlayWnd::LeaveSession(HWND window) {
    auto found = m_viewers.find(window);
    if (found == m_viewers.end()) return false;
    CStreamDataEx* session = found->second;
    m_viewers.erase(found);
    // The render target is closed before the reference is given up, as the session may end with
    // that Release.
    if (IZevoPlayCtrl* decoder = session->GetDecoder()) {
        decoder->ClosePlayRender(window);
        decoder->Release();
    }
    session->Release();
    return true;
}

void CVideoPlayWnd::DetachViewers(CStreamDataEx* session) {
    // Viewers are collected first because erasing entries inside the loop over m_viewers would
    // invalidate its iterator.
    std::vector<HWND> viewers;
    for (auto& [viewer, viewed] : m_viewers)
        if (viewed == session) viewers.push_back(viewer);
    for (HWND viewer : viewers) {
        m_viewers.erase(viewer);
        if (IZevoPlayCtrl* decoder = session->GetDecoder()) {
            decoder->ClosePlayRender(viewer);
            decoder->Release();
            RepaintParent(viewer);
        }
        // The session outlives these releases because the caller still holds the owner's
        // reference: with two viewers the maps held three, and one is left for StopAndRelease.
        session->Release();
        int position = FindPosition(viewer);
        if (position >= 0) m_layout->SetWndCaption(position, "");
    }
}

// Ends the window's session for its viewers as well. A caller that wants them to keep the stream
// must first hand it over with MoveSharedStream, as SwitchStreamLevel does.
void CVideoPlayWnd::StopOwn(HWND window) {
    auto found = m_own.find(window);
    if (found == m_own.end()) return;
    CStreamDataEx* session = found->second;
    m_own.erase(found);  // out of the map first: stopping dispatches messages that read it
    DetachViewers(session);
    StopAndRelease(session);
}

// No viewers need detaching here, because JoinSession never attaches a window to a pending
// session.
void CVideoPlayWnd::StopPending(HWND window) {
    auto found = m_pending.find(window);
    if (found == m_pending.end()) return;
    CStreamDataEx* session = found->second;
    m_pending.erase(found);
    StopAndRelease(session);
}

// Runs with m_mutex held by the caller. A repeated live request returns before anything is
// stopped, so the running picture stays; otherwise all the window had is removed before it joins
// or starts a session.
void CVideoPlayWnd::PlaySteps(HWND window, const ZPlayChannelInfo& record, const PlayArgs& args) {
    if (IsSameRequest(window, record)) return;
    if (!args.fromPlayWindow && m_pending.count(window) != 0) {
        // A level switch started for the window's saved request would bring
        // the old channel back over this one: it ends as on StopWindow.
        m_store.RemoveRequest(window, TRUE);
    }
    StopPending(window);
    StopOwn(window);
    LeaveSession(window);
    if (record.connectMode == kConnectLive && JoinSession(window, record)) {
        // The viewer byte must agree with the map that holds the window, since SwitchStreamLevel
        // picks the map by it. The level stays as TakeRequest set it.
        if (args.fromPlayWindow) m_store.SetState(window, 1, kKeepLevel, 0);
        return;
    }
    CStreamDataEx* session = NewSession(args.callback, args.user, args.decoderNotices, record);
    if (session == nullptr) return;
    // Entered before Start, so that messages handled while the session starts already find it
    // under its window.
    m_own[window] = session;
    if (args.fromPlayWindow) m_store.SetState(window, 0, kKeepLevel, 0);
    session->Start(args.text1, window, record, args.text2);
}

// ---- playing and stopping -----------------------------------------------------------------

int CVideoPlayWnd::PlayOnHwnd(HWND window, const ZPlayChannelInfo* info) {
    if (window == nullptr || info == nullptr) return 0;
    CWinMutexLock lock(m_mutex);
    if (!m_refusePlays) PlaySteps(window, *info, PlayArgs());
    return 0;
}

int CVideoPlayWnd::PlayWindow(int index, const ZPlayChannelInfo* info, const char* text1, const char* text2,
                              ZPlayCtrlEventProc callback, void* user, BOOL decoderNotices) {
    HWND window = GetVideoHwnd(index);
    if (window == nullptr || info == nullptr) return 0;
    // Saved before the lock is tried. If the lock times out, the request stays in the store and -1
    // is returned; if StopWindow removes it during the wait, TakeRequest finds nothing and no play
    // starts.
    m_store.SaveRequest(window, *info, text1, text2, callback, user);
    TryLockGuard lock(m_mutex, kLockWaitMs);
    if (!lock.Taken()) return -1;
    if (m_refusePlays) return 0;
    SavedPlayRequest request;
    if (!m_store.TakeRequest(window, &request)) return 0;
    PlayArgs args;
    // These pointers refer into `request`, which has to live until PlaySteps returns. A text that
    // was passed as null stays null and does not become an empty string.
    args.text1 = request.text1 ? request.text1->c_str() : nullptr;
    args.text2 = request.text2 ? request.text2->c_str() : nullptr;
    args.callback = request.callback;
    args.user = request.user;
    args.decoderNotices = decoderNotices != 0;
    args.fromPlayWindow = true;
    PlaySteps(window, request.record, args);
    return 0;
}

// Bypasses the store, so no request is saved and no state is made for the window, and it waits for
// the mutex without a limit.
int CVideoPlayWnd::PlayWindowEx(int index, const ZPlayChannelInfo* info, ZPlayCtrlEventProc callback, void* user) {
    HWND window = GetVideoHwnd(index);
    if (window == nullptr || info == nullptr) return 0;
    CWinMutexLock lock(m_mutex);
    if (m_refusePlays) return 0;
    PlayArgs args;
    args.callback = callback;
    args.user = user;
    PlaySteps(window, *info, args);
    return 0;
}

int CVideoPlayWnd::StopHwnd(HWND window) {
    CWinMutexLock lock(m_mutex);
    if (m_refusePlays) return 0;
    // A viewer only leaves the shared session, which plays on for its owner; an own session is
    // stopped together with its viewers' pictures.
    if (!LeaveSession(window)) StopOwn(window);
    StopPending(window);
    return 0;
}

int CVideoPlayWnd::StopWindow(int index) {
    HWND window = GetVideoHwnd(index);
    if (window == nullptr) return 0;
    // Removed before the lock, so that a PlayWindow still waiting for it finds no request, and
    // again under the lock for a request saved in the meantime. Without a state, FinishSwitch also
    // ignores a late switch message.
    m_store.RemoveRequest(window, TRUE);
    if (m_refusePlays) return 0;
    {
        CWinMutexLock lock(m_mutex);
        m_store.RemoveRequest(window, TRUE);
        if (!LeaveSession(window)) StopOwn(window);
        // A viewer's level switch may be pending too: it must not bring the stopped window back.
        StopPending(window);
    }
    m_layout->SetWndPromptText(index, nullptr);
    m_layout->SetWndCaption(index, nullptr);
    return 0;
}

int CVideoPlayWnd::StopAll(BOOL final) {
    // Set before the mutex is taken, so a play that gets the lock after a final stop does nothing.
    // A stop that is not final opens plays again.
    m_refusePlays = final != 0;
    m_store.Clear();
    {
        CWinMutexLock lock(m_mutex);
        // The maps are emptied by swapping before any session stops, so messages dispatched during
        // the stops find no entries.
        SessionMap viewers, own, pending;
        viewers.swap(m_viewers);
        own.swap(m_own);
        pending.swap(m_pending);
        // Viewers go first, while the decoders they draw through are still there.
        for (auto& [window, session] : viewers) {
            if (IZevoPlayCtrl* decoder = session->GetDecoder()) {
                decoder->ClosePlayRender(window);
                decoder->Release();
            }
            session->Release();
        }
        // Every worker is told first, so they end together instead of one after another.
        for (auto* map : {&own, &pending})
            for (auto& entry : *map) entry.second->SignalStop();
        for (auto* map : {&own, &pending})
            for (auto& entry : *map) StopAndRelease(entry.second);
    }
    // Texts are cleared only when the play window lives on, and pooled positions are cleared too.
    if (!final) {
        int count = PositionCount();
        for (int i = 0; i < count; ++i) {
            m_layout->SetWndPromptText(i, nullptr);
            m_layout->SetWndCaption(i, nullptr);
        }
    }
    return 0;
}

// ---- queries ------------------------------------------------------------------------------

IVideoStream* CVideoPlayWnd::GetStreamByHwnd(HWND window) {
    TryLockGuard lock(m_mutex, 0);
    if (!lock.Taken()) return nullptr;
    CStreamDataEx* session = ViewedOrOwn(window);
    return session != nullptr ? session->GetStream() : nullptr;
}

IVideoStream* CVideoPlayWnd::GetStream(int index) { return GetStreamByHwnd(GetVideoHwnd(index)); }

// Gives up if the mutex is busy at the first look for a viewed session, but waits for it when
// looking for an own one. A decoder it returns carries a reference that the caller has to release.
IZevoPlayCtrl* CVideoPlayWnd::GetDecoderByHwnd(HWND window) {
    {
        TryLockGuard lock(m_mutex, 0);
        if (!lock.Taken()) return nullptr;
        if (CStreamDataEx* viewed = Find(m_viewers, window)) return viewed->GetDecoder();
    }
    CWinMutexLock lock(m_mutex);
    CStreamDataEx* own = Find(m_own, window);
    return own != nullptr ? own->GetDecoder() : nullptr;
}

IZevoPlayCtrl* CVideoPlayWnd::GetDecoder(int index) {
    HWND window = GetVideoHwnd(index);
    TryLockGuard lock(m_mutex, 0);
    if (!lock.Taken()) return nullptr;
    CStreamDataEx* session = ViewedOrOwn(window);
    return session != nullptr ? session->GetDecoder() : nullptr;
}

// Answers only for a window that owns its session. A viewer gets -1 here, whereas GetChannelInfo
// also copies the record of a viewed session.
int CVideoPlayWnd::GetChannelInfoByHwnd(HWND window, ZPlayChannelInfo* out) {
    TryLockGuard lock(m_mutex, 0);
    if (!lock.Taken() || out == nullptr) return -1;
    CStreamDataEx* session = Find(m_own, window);
    if (session == nullptr) return -1;
    *out = session->Record();
    return 0;
}

// The texts are copied out under the lock, so they stay valid after the session ends.
int CVideoPlayWnd::GetWndTexts(int index, std::string* text1, std::string* text2) {
    HWND window = GetVideoHwnd(index);
    TryLockGuard lock(m_mutex, 0);
    if (!lock.Taken()) return -1;
    CStreamDataEx* session = ViewedOrOwn(window);
    if (session == nullptr) return -1;
    if (text1 != nullptr) *text1 = session->Text1();
    if (text2 != nullptr) *text2 = session->Text2();
    return 0;
}

int CVideoPlayWnd::GetChannelInfo(int index, ZPlayChannelInfo* out) {
    HWND window = GetVideoHwnd(index);
    TryLockGuard lock(m_mutex, 0);
    if (!lock.Taken() || out == nullptr) return -1;
    CStreamDataEx* session = ViewedOrOwn(window);
    if (session == nullptr) return -1;
    *out = session->Record();
    return 0;
}

int CVideoPlayWnd::IsPlayingHwnd(HWND window) {
    TryLockGuard lock(m_mutex, 0);
    if (!lock.Taken()) return 0;
    CStreamDataEx* session = ViewedOrOwn(window);
    return session != nullptr && session->IsDecoderRunning() ? 1 : 0;
}

int CVideoPlayWnd::IsPlaying(int index) { return IsPlayingHwnd(GetVideoHwnd(index)); }

int CVideoPlayWnd::SetWndSound(int index, int mute) {
    HWND window = GetVideoHwnd(index);
    TryLockGuard lock(m_mutex, 0);
    if (!lock.Taken()) return -1;
    CStreamDataEx* session = ViewedOrOwn(window);
    if (session == nullptr) return -1;
    // The value is kept in the session and also given to the decoder when there is one. For a
    // viewer this is the shared session, so the change is not limited to its own window.
    session->SetMuteByte(static_cast<uint8_t>(mute));
    if (IZevoPlayCtrl* decoder = session->GetDecoder()) {
        decoder->SetMute(mute);
        decoder->Release();
    }
    return 0;
}

// Returns the level mode, not the level, and 0xFF for a window without a state. It needs only the
// store's lock, so a busy play mutex does not matter.
BYTE CVideoPlayWnd::GetWndPlayState(HWND window) {
    PlayState state{};
    return m_store.GetState(window, &state) ? state[kStateLevelMode] : 0xFF;
}

// Only a busy mutex gives -1; a window without a session still gives 0, unlike GetPlayMode.
int CVideoPlayWnd::SetPlayMode(int index, int mode) {
    HWND window = GetVideoHwnd(index);
    TryLockGuard lock(m_mutex, 0);
    if (!lock.Taken()) return -1;
    if (CStreamDataEx* session = ViewedOrOwn(window)) session->SetPlayMode(mode);
    return 0;
}

int CVideoPlayWnd::GetPlayMode(int index) {
    HWND window = GetVideoHwnd(index);
    TryLockGuard lock(m_mutex, 0);
    if (!lock.Taken()) return -1;
    CStreamDataEx* session = ViewedOrOwn(window);
    return session != nullptr ? session->GetPlayMode() : -1;
}

// ---- shared streams and level switches ----------------------------------------------------

int CVideoPlayWnd::MoveSharedStream(int index, BOOL moveDisplay, HWND zoomWindow, const RECT* zoomSource, int first,
                                    int last) {
    TryLockGuard lock(m_mutex, kLockWaitMs);
    if (!lock.Taken()) return 0;
    int selected = m_layout->GetSelectedWindow();
    HWND window = GetVideoHwnd(index);
    CStreamDataEx* session = Find(m_own, window);
    if (session == nullptr) return 1;
    int count = PositionCount();
    for (int i = 0; i < count; ++i) {
        if ((i >= first && i <= last) || i == index) continue;
        HWND other = GetVideoHwnd(i);
        if (other == nullptr || Find(m_viewers, other) != session) continue;
        PlayState state{};
        // This viewer is already waiting for a session of its own at another level and would soon
        // leave the shared one.
        if (m_store.GetState(other, &state) && state[kStateLevelMode] == kStreamLevelAdaptive &&
            state[kStatePending] == 1)
            continue;
        if (moveDisplay || zoomWindow != nullptr) {
            if (IZevoPlayCtrl* decoder = session->GetDecoder()) {
                decoder->SwapRender(window, other, zoomWindow, zoomSource);
                decoder->Release();
            }
        }
        m_layout->SwapWindows(index, i);
        // The session maps stay as they are, since they go by handle. The level bytes follow the
        // positions, and the inverted viewer bytes still match: `window` remains the owner and
        // `other` the viewer.
        m_store.SwapState(window, other);
        if (selected != -1 && selected < m_layout->GetWindowCount(FALSE)) m_layout->SelectWindow(selected);
        break;
    }
    return 1;
}

// Returns 0 when the window already has the wanted record, has joined a session at that level or
// has started a pending one, and -1 when no switch is made. A window in adaptive mode at level 1
// with nothing pending is refused for level 1 and goes on for level 2.
int CVideoPlayWnd::SwitchStreamLevel(int index, int level) {
    TryLockGuard lock(m_mutex, 0);
    if (!lock.Taken()) return -1;
    HWND window = GetVideoHwnd(index);
    PlayState state{};
    if (window == nullptr || !m_store.GetState(window, &state)) return -1;
    if (state[kStateLevelMode] != kStreamLevelAdaptive || state[kStateLevel] == level || state[kStatePending] == 1)
        return -1;
    const BYTE viewer = state[kStateViewer];
    CStreamDataEx* session = viewer == 0 ? Find(m_own, window) : viewer == 1 ? Find(m_viewers, window) : nullptr;
    if (session == nullptr) return -1;
    IZevoPlayCtrl* decoder = session->GetDecoder();
    if (decoder == nullptr) return -1;
    // A window that is recording keeps its session, since a switch would replace the decoder that
    // records.
    bool recording = decoder->IsWndRecording(window) != 0;
    decoder->Release();
    if (recording) return -1;

    ZPlayChannelInfo record{};
    if (!RecordForLevel(session->Record(), level, &record)) return -1;
    // Copied out because the session may be stopped and released before these values are used.
    const std::string text1 = session->Text1();
    const std::string text2 = session->Text2();
    const ZPlayCtrlEventProc callback = session->Callback();
    void* const user = session->CallbackUser();
    const bool notices = session->DecoderNotices();
    const int playMode = session->RawPlayMode();
    if (IsSameLiveRequest(record, session->Record())) return 0;

    if (viewer == 0) {
        // The range 255 to -1 holds no position, so every viewer is a candidate. The call takes
        // m_mutex again on the same thread, so the move relies on the mutex admitting its holder
        // twice. The handle at the index is read anew because the swap may have changed it.
        MoveSharedStream(index, FALSE, nullptr, nullptr, 255, -1);
        window = GetVideoHwnd(index);
    }
    for (auto& [owner, other] : m_own) {
        if (owner == window || !IsSameLiveChannel(other->Record(), record) || !other->IsDecoderRunning()) continue;
        CStreamDataEx* found = other;
        found->AddRef();  // kept alive while this window's own session stops
        if (viewer == 0) {
            // FALSE keeps the state, because the SetState below does not create one.
            m_store.RemoveRequest(window, FALSE);
            StopOwn(window);
        }
        LeaveSession(window);
        IZevoPlayCtrl* foundDecoder = found->GetDecoder();
        bool drawn = foundDecoder != nullptr && foundDecoder->SetPlayRender(window, nullptr) == 0;
        if (foundDecoder != nullptr) foundDecoder->Release();
        if (drawn) {
            m_viewers[window] = found;  // takes over the added reference
            m_store.SetState(window, 1, static_cast<BYTE>(level), 0);
            return 0;
        }
        found->Release();
        // After one failed attempt the search ends: the window has left its old session, and the
        // pending one below takes its place.
        break;
    }
    CStreamDataEx* pending = NewSession(callback, user, notices, record);
    if (pending == nullptr) return -1;
    pending->SetPlayMode(playMode);
    pending->SetSwitchMode(true);
    // Marked pending before Start, so a message handled during the start finds the state set.
    // Until FinishSwitch clears the mark, further switches for this window are refused.
    m_store.SetState(window, 0, static_cast<BYTE>(level), 1);
    StopPending(window);
    m_pending[window] = pending;
    pending->Start(text1.c_str(), window, record, text2.c_str());
    return 0;
}

// Called when a pending session reports its outcome; 1 means it can take over. A window whose
// state is gone was stopped or given another play meanwhile, so the message is ignored.
void CVideoPlayWnd::FinishSwitch(WPARAM outcome, HWND window) {
    if (!m_store.GetState(window, nullptr)) return;
    {
        CWinMutexLock lock(m_mutex);
        CStreamDataEx* pending = Find(m_pending, window);
        m_pending.erase(window);
        if (pending != nullptr) {
            if (outcome == 1) {
                auto own = m_own.find(window);
                if (own != m_own.end()) {
                    CStreamDataEx* old = own->second;
                    // The new session takes the map entry before the old one stops, so messages
                    // dispatched by the stop already find the new one.
                    own->second = pending;
                    StopAndRelease(old);
                } else {
                    // The window was drawing from another window's session, so it leaves that one
                    // before it gets an own entry.
                    LeaveSession(window);
                    m_own[window] = pending;
                }
            } else {
                // The switch failed; the session the window showed before is left running.
                StopAndRelease(pending);
            }
        }
    }
    m_store.SetState(window, 0, kKeepLevel, 0);
}

// On a nonzero flag, attaches each viewer of the session to its decoder again; on zero, closes
// their render targets but keeps their map entries for the next link. The pointer from the message
// is only compared until an entry matches it, so a session without viewers is not touched.
void CVideoPlayWnd::OnSessionLink(CStreamDataEx* session, WPARAM flag) {
    TryLockGuard lock(m_mutex, kLockWaitMs);
    if (!lock.Taken()) return;
    for (auto& [viewer, viewed] : m_viewers) {
        if (viewed != session) continue;
        IZevoPlayCtrl* decoder = session->GetDecoder();
        if (decoder == nullptr) continue;
        if (flag)
            decoder->SetPlayRender(viewer, nullptr);
        else
            decoder->ClosePlayRender(viewer);
        decoder->Release();
        RepaintParent(viewer);
    }
}

LRESULT CVideoPlayWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SESSION_PROMPT:
    case WM_SESSION_STATUS:
        // Here wParam is the video window and lParam the text, whereas WM_ADAPTIVE_MSG carries the
        // outcome in wParam and the window in lParam.
        SetPositionText(reinterpret_cast<HWND>(wParam), msg == WM_SESSION_PROMPT,
                        reinterpret_cast<const char*>(lParam));
        return 1;
    case WM_SESSION_LINK:
        OnSessionLink(reinterpret_cast<CStreamDataEx*>(lParam), wParam);
        return 0;
    case WM_ADAPTIVE_MSG:
        FinishSwitch(wParam, reinterpret_cast<HWND>(lParam));
        DebugPrintf("%d......................WM_ADAPTIVE_MSG\n", static_cast<int>(wParam));
        return 0;
    case WM_PLAYWND_NOTICE:
        // Layout notices and those of NoticeLayoutChanged both pass here. They end with 0 when no
        // receiver is set or its window is gone.
        if (m_notifyWnd == nullptr || !IsWindow(m_notifyWnd)) return 0;
        return SendMessage(m_notifyWnd, WM_PLAYWND_NOTICE, wParam, lParam);
    default:
        return 0;
    }
}
