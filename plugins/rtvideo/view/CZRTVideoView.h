#pragma once
// The live-video tab's view: the split-screen play window on the left, the
// organisation panel on the right, the splitter button between them and the
// bottom bar. It owns what every live-video feature shares (play window,
// language, settings, device configuration, toast window), keeps the session
// handed over by the host, and routes the play window's notices, the
// decoders' events and the commands to its parts (tours, alarms, account,
// restore, PTZ, 3D positioning, talk, media, channel dialogs, picture
// dialog, e-map preview). All window
// work runs on the user-interface thread; other threads reach it through the
// view's CUiWorker.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "common/WinTypes.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/UiWorker.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "playwnd/ZPlayWndNotice.h"
#include "plugins/rtvideo/organ/IOrganPanelOwner.h"
#include "plugins/rtvideo/view/CellToolButtons.h"
#include "plugins/rtvideo/view/DecoderTokenMap.h"
#include "plugins/rtvideo/view/ILive3DView.h"
#include "plugins/rtvideo/view/ILiveAccountView.h"
#include "plugins/rtvideo/view/ILiveAlarmsView.h"
#include "plugins/rtvideo/view/ILiveChannelDialogsView.h"
#include "plugins/rtvideo/view/ILiveMapPreviewView.h"
#include "plugins/rtvideo/view/ILiveMediaView.h"
#include "plugins/rtvideo/view/ILivePictureView.h"
#include "plugins/rtvideo/view/ILivePtzView.h"
#include "plugins/rtvideo/view/ILiveRestoreView.h"
#include "plugins/rtvideo/view/ILiveTalkView.h"
#include "plugins/rtvideo/view/ILiveToursView.h"
#include "plugins/rtvideo/view/LiveViewLayout.h"

class CImgButton;
class CLiveAccount;
class CLiveAlarms;
class CLiveChannelDialogs;
class CLiveMapPreview;
class CLivePictureDialog;
class CLiveMedia;
class CLivePtzDialog;
class CLiveRestore;
class CLiveTalk;
class CLiveTours;
class CLive3DPositioning;
class CZDialog;
class CLocalBrowseStrategy;
class COrganDevDlg;
class ICuConfig;
class ILiveViewHost;
class IVideoPlayWnd;
class IZevoCommand;
class IZLanguage;
class IZMessageWnd;
class IZXmlParser;
struct AlarmRecord;
struct ChildDomainState;
struct LiveContextMenu;
struct PuOnlineState;

using PlayWndFactory = std::function<IVideoPlayWnd*()>;

constexpr UINT kPlayWndControlId = 230;
constexpr UINT kViewControlId = 0xE900;
constexpr int kReservedWindows = 36;

// Each part reaches the view through the narrow interface of its own header.
class CZRTVideoView : public QWidget,
                      public IMessageHandler,
                      public IOrganPanelOwner,
                      public ILiveToursView,
                      public ILiveAlarmsView,
                      public ILiveAccountView,
                      public ILiveRestoreView,
                      public ILivePtzView,
                      public ILive3DView,
                      public ILiveTalkView,
                      public ILiveMediaView,
                      public ILiveChannelDialogsView,
                      public ILivePictureView,
                      public ILiveMapPreviewView {
public:
    // `playWnd` makes the play window (null: the ZevoPlayWnd library beside the plug-in).
    CZRTVideoView(ILiveViewHost& host, QWidget* parent, PlayWndFactory playWnd = nullptr);
    ~CZRTVideoView() override;
    CZRTVideoView(const CZRTVideoView&) = delete;
    CZRTVideoView& operator=(const CZRTVideoView&) = delete;

    // Creates the view's windows and reads its settings (the window's creation).
    void OnCreate();
    // Ends the view's work and windows (the window's destruction; also the table's Close).
    void Shutdown();

    void InitFromHost(IZevoCommand* command, const char* sessionId, const char* domainId, const char* domainName,
                      const char* rootAreaId, const char* rootAreaName, const char* rights);

    // Position is the window count minus one.
    void SetLayout(int position, BOOL notify, BOOL store);
    void EnterFullScreen();
    void ExitFullScreen();
    void ToggleOrganPanel();
    void OnTableVisibility(intptr_t value);
    void OnTableEnable(intptr_t value);
    void OnLinkLost();
    void OnFirstStart();
    void OnPuOnlineState(const PuOnlineState& state);
    void OnChildDomainState(const ChildDomainState& state);
    void ApplyStreamDefaults(int audioFilter, int transport, int streamLevel);
    void AdjustStreamLevels(int zoomedWindow, int windowCount, int level);
    // What the table hands over from the command channel (Notify 0, 3 and 6), on the user-interface thread.
    void OnAlarm(const AlarmRecord* record);
    void OnNodeRemoved(const std::string& nodeId, const std::string& domainId);
    void OnChildDomainDeleted(const std::string& domainId);
    // The layout a restore brings back: `count` windows, not stored again.
    void RestoreLayout(int count) override;

    // The view's parts, each with one job.
    CLiveTours& Tours() { return *m_tours; }
    CLiveAlarms& Alarms() { return *m_alarms; }
    CLiveAccount& Account() { return *m_account; }
    CLiveRestore& Restore() { return *m_restore; }
    CLivePtzDialog& Ptz() { return *m_ptz; }
    CLive3DPositioning& Positioning() { return *m_positioning; }
    CLiveTalk& Talk() { return *m_talk; }
    CLiveMedia& Media() { return *m_media; }
    CLiveChannelDialogs& ChannelDialogs() { return *m_channelDialogs; }
    CLivePictureDialog& Picture() { return *m_picture; }
    CLiveMapPreview& MapPreview() { return *m_mapPreview; }

    int ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption, int style) override;
    // The pop-up at the screen's corner; from any thread (others are handed to the user-interface thread).
    void ShowToast(const std::wstring& title, const std::wstring& text, int kind, const std::wstring& extra,
                   COLORREF colour) override;

    LRESULT OnPlayWndNotice(WPARAM wParam, ZPlayWndNotice* notice);
    void OnCommand(UINT id);
    static int32_t OnDecoderEvent(int32_t kind, int32_t flag, void* data, void* extra, void* user);
    void SetInterceptShow(int value);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The local settings sheet (button 3328), modal.
    void OpenLocalSettings();
    ILiveViewHost& Host() override { return m_host; }
    IZevoCommand* CommandChannel() const override { return m_command; }
    const std::string& RootAreaId() const override { return m_rootAreaId; }
    const std::string& RootAreaName() const override { return m_rootAreaName; }
    // Test seam: what runs a modal dialog of the view instead of DoModal.
    void SetDialogHook(std::function<void(CZDialog&)> hook) { m_dialogHook = std::move(hook); }

    // What the organisation panel asks of the view.
    IVideoPlayWnd* GetPlayWnd() override { return m_playWnd; }
    int GetViewSelectedWindow() override;
    void CloseChannelDialogs() override;
    void ClosePictureDialog() override;
    int ShowMessageBox(UINT style, HWND parent, const std::wstring& text, const std::wstring& caption) override;
    void ShowNotice(const std::wstring& title, const std::wstring& text) override;
    CToolTipCtrl* GetToolTip() override;
    int GetTransport() override { return m_transport; }
    int GetMuteFlag() override { return m_audioFilter; }
    int GetCmsVersionType() override { return m_cmsVerType; }
    ZPlayCtrlEventProc GetDecoderCallback() override { return &CZRTVideoView::OnDecoderEvent; }
    void* GetDecoderUser() override { return this; }
    bool GetDigitalZoom(HWND* render, RECT* area) override;
    CLocalBrowseStrategy* GetBrowseStrategy() override { return m_browse.get(); }

    // What the parts share.
    std::wstring Text(const char* section, const char* key) override;
    int SettingInt(const char* key, int fallback) override;
    // Runs `use` with the window's decoder while holding its token; false when
    // the token cannot be taken or the window has no decoder; `tokenHeld` tells the two apart.
    bool WithDecoder(int index, const std::function<void(IZevoPlayCtrl&, HWND surface)>& use,
                     bool* tokenHeld = nullptr) override;
    void SendHostViewMessage(WPARAM request, LPARAM value) override;
    int RunDialog(CZDialog& dialog) override;
    // Runs a modal sheet with Esc left to it: in full screen Esc no longer ends full screen while it runs.
    void RunWithoutEscHotKey(const std::function<void()>& run) override;
    // Selects the channel of a window in the device tree.
    void LocateChannelOf(int index) override;
    // Hands a call of any thread to the user-interface thread; it runs only while the view lives.
    void PostToView(std::function<void()> call) override;
    // What a floating dialog is a child of: the play window in full screen, else the view.
    QWidget* DialogParent() override;
    // The view's bottom right corner just above the bottom bar, on the screen.
    QPoint BottomRightAboveBar() const override;
    IZLanguage* Language() const override { return m_language; }
    IZXmlParser* Parser() const override { return m_parser; }
    const std::string& DomainId() const override { return m_domainId; }
    QWidget* ViewWidget() override { return this; }

    // State as the tests and the table read it.
    IVideoPlayWnd* PlayWnd() const override { return m_playWnd; }
    DecoderTokenMap& Tokens() override { return m_tokens; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool IsLinkUp() const override { return m_linkUp; }
    bool IsFirstStart() const { return m_firstStart; }
    bool IsPanelHidden() const { return m_panelHidden; }
    bool IsClosing() const override { return m_closing; }
    int InterceptShow() const { return m_interceptShow; }
    int WindowCount() const { return m_windowCount; }
    int MarkedLayoutButton() const { return m_markedLayout; }
    const ZPlayWndNotice& LastNotice() const { return m_lastNotice; }
    const std::string& Rights() const override { return m_rights; }
    const std::string& SessionId() const override { return m_sessionId; }
    CImgButton* BottomButton(int index) const { return m_bottom[index].get(); }
    CImgButton* SplitterButton() const { return m_splitter.get(); }
    COrganDevDlg* Panel() const override { return m_panel.get(); }
    ICuConfig* Config() const override { return m_config; }
    LiveViewLayout CurrentLayout() const;

    // Test seams: what a modal message box and the context menu do instead of
    // waiting for the user (answer the message box; inspect the menu).
    void SetMessageBoxHook(std::function<int(const std::wstring&, const std::wstring&, int)> hook) {
        m_messageBoxHook = std::move(hook);
    }
    void SetContextMenuHook(std::function<void(LiveContextMenu&)> hook) { m_menuHook = std::move(hook); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreatePlayWnd();
    void CreateBottomBar();
    void ResetLayoutButtons();
    void LayoutChildren();
    void ShowContextMenu();
    void ApplyInterceptToPlaying(int first, int last, int skip, BOOL stop);
    void LayoutChanged(int oldCount, int newCount);
    void OnRenderWindowEvent(const ZPlayRenderChange& change);
    void CloseFloatingDialogs();
    // The render window is gone: its talk and its 3D layer end.
    void EndWindowExtras(HWND window);
    // The stream moved from `before` to `now`: the talking mark and the 3D layer follow it.
    void OnRenderSwapped(HWND now, HWND before);

    ILiveViewHost& m_host;
    PlayWndFactory m_playWndFactory;
    IVideoPlayWnd* m_playWnd = nullptr;
    QPointer<QWidget> m_playWidget;
    IZLanguage* m_language = nullptr;
    IZXmlParser* m_parser = nullptr;
    ICuConfig* m_config = nullptr;
    IZMessageWnd* m_toast = nullptr;

    std::unique_ptr<CImgButton> m_splitter;
    std::array<std::unique_ptr<CImgButton>, kBottomButtonCount> m_bottom;
    QImage m_splitterRight, m_splitterLeft, m_bottomBar, m_toolStrip;
    std::unique_ptr<CLocalBrowseStrategy> m_browse;
    std::unique_ptr<COrganDevDlg> m_panel;

    IZevoCommand* m_command = nullptr;
    std::string m_sessionId, m_domainId, m_domainName, m_rootAreaId, m_rootAreaName, m_rights;

    bool m_linkUp = false;
    bool m_firstStart = true;
    bool m_fullScreen = false;
    int m_escReleased = 0;
    QPointer<QWidget> m_savedPlayParent;
    QPointer<QWidget> m_hiddenFrame;
    bool m_panelHidden = false;
    std::atomic<bool> m_closing{false};
    int m_interceptShow = 0;
    int m_transport = 0;
    int m_audioFilter = 1;
    int m_streamLevel = 0;
    int m_windowCount = 6;
    int m_cmsVerType = 0;
    int m_markedLayout = -1;  // index of the marked layout button, -1 none
    ZPlayWndNotice m_lastNotice{};
    DecoderTokenMap m_tokens;
    bool m_created = false;
    bool m_shutDown = false;

    std::function<int(const std::wstring&, const std::wstring&, int)> m_messageBoxHook;
    std::function<void(LiveContextMenu&)> m_menuHook;
    std::function<void(CZDialog&)> m_dialogHook;

    std::unique_ptr<CLiveTours> m_tours;
    std::unique_ptr<CLiveAlarms> m_alarms;
    std::unique_ptr<CLiveAccount> m_account;
    std::unique_ptr<CLiveRestore> m_restore;
    std::unique_ptr<CLivePtzDialog> m_ptz;
    std::unique_ptr<CLive3DPositioning> m_positioning;
    std::unique_ptr<CLiveTalk> m_talk;
    std::unique_ptr<CLiveMedia> m_media;
    std::unique_ptr<CLiveChannelDialogs> m_channelDialogs;
    std::unique_ptr<CLivePictureDialog> m_picture;
    std::unique_ptr<CLiveMapPreview> m_mapPreview;
    // Last: it goes first, dropping what was handed over and not yet run.
    CUiWorker m_worker;
};
