#pragma once
// The play window every owner obtains from ZCreatePlayWnd: a split layout
// (the inner ISeparateWnd, whose 64 operations it forwards) plus one stream
// session per video window that plays a channel of its own. A window given a
// live channel another window already plays (the same stream of the same
// channel id, IsSameLiveChannel) views that window's session instead of
// opening the stream twice; a level switch keeps the old stream on
// screen until the new one has its first picture.
//
// All operations run on the user-interface thread. Sessions reach the play
// window only through messages to its own hidden window (control id 3000),
// which also relays the layout's notices to the owner's window.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "common/WinMutex.h"
#include "playwnd/CLayoutForwarder.h"
#include "playwnd/CStackManage.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/session/StatusTexts.h"

class CStreamDataEx;
class IZLanguage;
class IZP2PManage;
class QWidget;

// The layout a play window wraps, and how it goes when the play window goes.
struct InnerSeparateWnd {
    ISeparateWnd* wnd = nullptr;
    std::function<void()> destroy;
};

constexpr int kPlayWndControlId = 3000;

class CVideoPlayWnd final : public CLayoutForwarder {
public:
    explicit CVideoPlayWnd(InnerSeparateWnd inner);
    CVideoPlayWnd(const CVideoPlayWnd&) = delete;
    CVideoPlayWnd& operator=(const CVideoPlayWnd&) = delete;
    // Stops every session; the last play window of the process unloads the adapters.
    ~CVideoPlayWnd();

    // The object deletes itself when its windows are destroyed (what ZCreatePlayWnd's objects do).
    void DeleteWithWindow() { m_deleteWithWindow = true; }
    // The play window's own hidden window (after Create).
    HWND OwnWindow() const;
    // Tells the owner of a layout change made with notify set.
    void NoticeLayoutChanged(int cellsBefore);

    // What the play window adds to the layout's operations.
    int Create(HWND parent, const RECT* rect, UINT id) override;
    HWND SetNotifyWnd(HWND window) override;
    int SetSplit(int rows, int cols, BOOL notify) override;
    int SetSpecialSplit(int type, BOOL notify) override;

    // IVideoPlayWnd
    int PlayOnHwnd(HWND window, const ZPlayChannelInfo* info) override;
    int PlayWindow(int index, const ZPlayChannelInfo* info, const char* text1, const char* text2,
                   ZPlayCtrlEventProc callback, void* user, BOOL decoderNotices) override;
    int PlayWindowEx(int index, const ZPlayChannelInfo* info, ZPlayCtrlEventProc callback, void* user) override;
    int StopHwnd(HWND window) override;
    int StopWindow(int index) override;
    int StopAll(BOOL final) override;
    IVideoStream* GetStreamByHwnd(HWND window) override;
    IVideoStream* GetStream(int index) override;
    IZevoPlayCtrl* GetDecoderByHwnd(HWND window) override;
    IZevoPlayCtrl* GetDecoder(int index) override;
    int GetChannelInfoByHwnd(HWND window, ZPlayChannelInfo* out) override;
    int GetWndTexts(int index, std::string* text1, std::string* text2) override;
    int GetChannelInfo(int index, ZPlayChannelInfo* out) override;
    int IsPlayingHwnd(HWND window) override;
    int IsPlaying(int index) override;
    int MoveSharedStream(int index, BOOL moveDisplay, HWND zoomWindow, const RECT* zoomSource, int first,
                         int last) override;
    int SwitchStreamLevel(int index, int level) override;
    int SetWndSound(int index, int mute) override;
    BYTE GetWndPlayState(HWND window) override;
    int SetPlayMode(int index, int mode) override;
    int GetPlayMode(int index) override;

    // How many sessions of its own, viewers and pending switches the play window holds.
    size_t OwnSessions() const { return m_own.size(); }
    size_t Viewers() const { return m_viewers.size(); }
    size_t PendingSessions() const { return m_pending.size(); }

private:
    struct PlayArgs {
        const char* text1 = nullptr;
        const char* text2 = nullptr;
        ZPlayCtrlEventProc callback = nullptr;
        void* user = nullptr;
        bool decoderNotices = false;
        bool fromPlayWindow = false;  // saves state and drops a pending switch
    };
    using SessionMap = std::map<HWND, CStreamDataEx*>;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    void PlaySteps(HWND window, const ZPlayChannelInfo& record, const PlayArgs& args);
    bool IsSameRequest(HWND window, const ZPlayChannelInfo& record);
    bool JoinSession(HWND window, const ZPlayChannelInfo& record);
    bool LeaveSession(HWND window);
    void DetachViewers(CStreamDataEx* session);
    void StopOwn(HWND window);
    void StopPending(HWND window);
    CStreamDataEx* NewSession(ZPlayCtrlEventProc callback, void* user, bool decoderNotices,
                              const ZPlayChannelInfo& record);
    void OnSessionLink(CStreamDataEx* session, WPARAM flag);
    void FinishSwitch(WPARAM outcome, HWND window);
    void SetPositionText(HWND window, bool prompt, const char* text);
    int PositionCount();
    int FindPosition(HWND window);
    static CStreamDataEx* Find(const SessionMap& map, HWND window);
    CStreamDataEx* ViewedOrOwn(HWND window);
    std::shared_ptr<const SessionTexts> Texts();
    IZP2PManage* P2PManager();
    void RepaintParent(HWND window);

    std::function<void()> m_destroyLayout;  // how the wrapped layout goes
    HWND m_notifyWnd = nullptr;
    QPointer<QWidget> m_ownWindow;  // owned by its Qt parent
    bool m_deleteWithWindow = false;
    std::vector<QMetaObject::Connection> m_windowWatch;
    bool m_deleting = false;
    SessionMap m_own;
    SessionMap m_viewers;
    SessionMap m_pending;
    CWinMutex m_mutex;
    IZLanguage* m_language = nullptr;
    bool m_refusePlays = false;
    CStackManage m_store;
    std::shared_ptr<const SessionTexts> m_texts;
    IZP2PManage* m_p2p = nullptr;
};
