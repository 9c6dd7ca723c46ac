#pragma once
// The live-video tab's view: the split-screen play window on the left, the
// organisation panel on the right, the splitter button between them and the
// bottom bar. It owns what every live-video feature shares (play window,
// language, settings, device configuration, toast window), keeps the session
// handed over by the host, answers the play window's notices and the
// decoders' events, and offers the message box and toast of the plug-in.
// All window work runs on the user-interface thread.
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
#include "playctrl/IZevoPlayCtrl.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "playwnd/ZPlayWndNotice.h"
#include "plugins/rtvideo/organ/DeviceAbilityCache.h"
#include "plugins/rtvideo/organ/IOrganPanelOwner.h"
#include "plugins/rtvideo/view/AlarmReaction.h"
#include "plugins/rtvideo/view/DecoderTokenMap.h"
#include "plugins/rtvideo/view/LiveViewLayout.h"

class CAlarmSound;
class CImgButton;
class CTourRunner;
class ITourView;
class CViewTourPlayer;
class IClock;
class CZDialog;
class QTimer;
class CLocalBrowseStrategy;
class CViewThreads;
class CImageParamDlg;
class CMapMiniatureDlg;
class CMediaFileNamer;
class CVideoPosDlg;
class CVideoZoomDlg;
class CMyLayerWnd;
class CVoiceIntercom;
class CTalkManageDlg;
struct ZMediaUrlAnswer;
class CPTZControlExDlg;
class COrganDevDlg;
class ICuConfig;
class IDeviceConfig;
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
// Command codes of the buttons on every cell's tool strip (their tooltip codes are 1301-1304).
constexpr UINT kToolRecord = 1401;
constexpr UINT kToolSnapshot = 1402;
constexpr UINT kToolTalk = 1403;
constexpr UINT kToolZoom = 1404;

class CZRTVideoView : public QWidget, public IMessageHandler, public IOrganPanelOwner {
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

    // Alarms (Notify 0): sound, blinking frames, zoom; on the user-interface thread.
    void LoadAlarmReaction();
    int SetAlarmReaction(bool sound, bool borderFlicker, const std::wstring& wavFile, bool maximise);
    void OnAlarm(const AlarmRecord* record);
    const AlarmReactionSettings& AlarmSettings() const { return m_alarm; }
    CAlarmSound* AlarmSound() const { return m_alarmSound.get(); }

    // Idle lock: stores the settings and hands them to the host (HostViewMessage 100).
    void SetIdleLock(int enable, int minutes);
    int IdleLockEnabled() const { return m_idleLock; }
    int IdleLockMinutes() const { return m_idleMinutes; }
    // CuModifyUserPwd: 0 or the CMS result code, a channel error, or -1004.
    int ModifyUserPassword(const std::string& oldPassword, const std::string& newPassword);
    // The password page's change: both new entries must agree (else
    // kPasswordsDiffer, nothing sent); after the CMS took it, the host logs
    // in with the new password from then on (HostViewMessage 104).
    static constexpr int kPasswordsDiffer = -1;
    int ChangeUserPassword(const std::wstring& oldPassword, const std::wstring& newPassword,
                           const std::wstring& repeated);

    // After the first login (Control 5): restore the last session's windows or
    // forget them, by whether this login is the recorded one.
    void StartAfterLogin();
    // Plays the remembered windows first..count-1, each on a thread of its own.
    void AutoPlay(int first, int count);
    // Plays one remembered window (a restore thread's work).
    void PlayFromBrowseRecord(int window);
    // Closes one window or (-1) all, forgetting them in the live-browse file.
    void CloseWindows(BOOL tour, int window);
    // Notify 3 and 6: a channel or a child domain the CMS removed.
    void OnNodeRemoved(const std::string& nodeId, const std::string& domainId);
    void OnChildDomainDeleted(const std::string& domainId);
    bool IsAutoPlayStopped() const { return m_stopAutoPlay; }
    int RunningWorkers() const { return m_workers.load(); }

    int ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption, int style);
    void ShowToast(const std::wstring& title, const std::wstring& text, int kind, const std::wstring& extra,
                   COLORREF colour);

    LRESULT OnPlayWndNotice(WPARAM wParam, ZPlayWndNotice* notice);
    void OnCommand(UINT id);
    static int32_t OnDecoderEvent(int32_t kind, int32_t flag, void* data, void* extra, void* user);
    void SetInterceptShow(int value);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The local settings sheet (button 3328), the tour configuration (button
    // 3332) and the tour plan (menu 32827), each modal.
    void OpenLocalSettings();
    void OpenTourConfig();
    void OpenTourPlan();
    // The running tours; their passes run from the view's timer on `clock`.
    CTourRunner& Tours() { return *m_tours; }
    // Where the view's tours play: the panel's favourites play path.
    ITourView& TourPlayer();
    void SetTourClock(IClock& clock);
    ILiveViewHost& Host() { return m_host; }
    IZevoCommand* CommandChannel() const { return m_command; }
    const std::string& RootAreaId() const { return m_rootAreaId; }
    const std::string& RootAreaName() const { return m_rootAreaName; }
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

    // Recording, snapshots and the channel dialogs of one window (CZRTVideoViewMedia.cpp).
    void EnsureMediaFolders();
    int Snapshot(int index);
    int StartWindowRecord(int index);
    int StopWindowRecord(int index);
    int OpenDigitalZoom(int index);
    int ShowChannelInfo(int index, int flag);
    // The digital-zoom dialog's window, render window and areas while it is open (1), else 0.
    int GetZoomState(HWND* window, int* count, HWND* render, RECT* areas);
    CVideoZoomDlg* ZoomDialog() const { return m_zoomDlg.get(); }
    CVideoPosDlg* ChannelInfoDialog() const { return m_posDlg.get(); }

    // State as the tests and the table read it.
    IVideoPlayWnd* PlayWnd() const { return m_playWnd; }
    DecoderTokenMap& Tokens() { return m_tokens; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool IsLinkUp() const { return m_linkUp; }
    bool IsFirstStart() const { return m_firstStart; }
    bool IsPanelHidden() const { return m_panelHidden; }
    bool IsClosing() const { return m_closing; }
    int InterceptShow() const { return m_interceptShow; }
    int WindowCount() const { return m_windowCount; }
    int MarkedLayoutButton() const { return m_markedLayout; }
    const ZPlayWndNotice& LastNotice() const { return m_lastNotice; }
    const std::string& Rights() const { return m_rights; }
    const std::string& SessionId() const { return m_sessionId; }
    CImgButton* BottomButton(int index) const { return m_bottom[index].get(); }
    CImgButton* SplitterButton() const { return m_splitter.get(); }
    COrganDevDlg* Panel() const { return m_panel.get(); }
    QWidget* MapMiniature() const;
    // The picture parameter dialog once button 3330 opened it, else null.
    CImageParamDlg* PictureDialog() const { return m_pictureDlg.get(); }
    CPTZControlExDlg* PtzDialog() const { return m_ptzDialog.get(); }
    // PTZ dialog (button 3329, menu 32821): for the PTZ right, bound to the selected window.
    void OpenPtzDialog();
    // 3D positioning over one window: from the menu (32859) or the middle button; ended by 32857.
    void Start3DPositioning(int index);
    void Start3DFromMouse(int index, const ZPlayChannelInfo& channel);
    void Exit3DPositioning();
    void Undo3DPositioning();
    // Message 2525 of the layer: a 3D answer of 301 or -301.
    void On3DResult(int code, int kind);
    CMyLayerWnd* Layer() const { return m_layer.get(); }
    // Talk with the device of a window (tool button 1403, menu 32819 and 32820); 1 when it talks.
    int StartTalk(int index);
    void StopTalk(int index);
    void StopRunningTalk();
    // The media URL of a device's first channel, as the talk manager needs it.
    int GetDeviceMediaUrl(const std::string& deviceId, const std::string& domainId, const std::string& domainPath,
                          ZMediaUrlAnswer* answer);
    CVoiceIntercom* Intercom() const { return m_intercom; }
    HWND TalkingSurface() const { return m_talkingSurface; }

    // What button 3330 (picture parameters) prepared for the picture-parameter
    // dialog: the selected window's channel and, when it could be had, the
    // device's capability record. The dialog itself comes with the device
    // parameter pages.
    struct PictureParamsBinding {
        bool bound = false;  // a channel was bound
        ZPlayChannelInfo channel{};
        bool hasAbility = false;
        DeviceAbilityRecord ability{};
    };
    const PictureParamsBinding& PictureParams() const { return m_pictureParams; }
    ICuConfig* Config() const { return m_config; }
    LiveViewLayout CurrentLayout() const;

    // Test seams: what a modal message box and the context menu do instead of
    // waiting for the user (answer the message box; inspect the menu).
    void SetMessageBoxHook(std::function<int(const std::wstring&, const std::wstring&, int)> hook) {
        m_messageBoxHook = std::move(hook);
    }
    void SetContextMenuHook(std::function<void(LiveContextMenu&)> hook) { m_menuHook = std::move(hook); }
    // What the talk manager (3333) does instead of running modally.
    void SetTalkManagerHook(std::function<void(CTalkManageDlg&)> hook) { m_talkManagerHook = std::move(hook); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::wstring Text(const char* section, const char* key);
    int SettingInt(const char* key, int fallback);
    void CreatePlayWnd();
    void CreateBottomBar();
    void ResetLayoutButtons();
    void LayoutChildren();
    void ShowContextMenu();
    void EMapPreview();
    void OpenPictureParams();
    void ShowPictureDialog();
    // Tells an open picture dialog which window is selected now (or that windows closed).
    void NotifyPictureDialog(int index);
    // Selects the channel of a clicked window in the device tree.
    void LocateChannelOf(int index);
    void ApplyInterceptToPlaying(int first, int last, int skip, BOOL stop);
    void LayoutChanged(int oldCount, int newCount);
    void OnRenderWindowEvent(const ZPlayRenderChange& change);
    void CloseFloatingDialogs();
    void TellPtzDialogSelection(int index);
    // Stopped windows leave the PTZ dialog without a channel.
    void StopPtzChannels();
    void Start3D(int index, const ZPlayChannelInfo* fromMouse);
    bool IsTavChannel(int index, ZPlayChannelInfo* channel);
    LRESULT On3DMouseNotice(const ZPlayWndNotice& notice);
    void Draw3DLayer(void* painter, const RECT* area);
    void OnTalkButton(int index);
    void MarkTalkButton(HWND surface, bool talking);
    int FillTalkRequest(const std::string& channelId, const std::string& domainId, const std::string& domainPath,
                        ZMediaUrlAnswer* answer);
    void OpenTalkManager();
    // The render window is gone: its talk and its 3D layer end.
    void EndWindowExtras(HWND window);
    // The stream moved from `before` to `now`: the talking mark and the 3D layer follow it.
    void OnRenderSwapped(HWND now, HWND before);
    // The PTZ dialog and its preset window follow the table's visibility and enabled state.
    void ShowPtzDialogs(intptr_t value);
    void EnablePtzDialogs(intptr_t value);
    int WindowOfSurface(HWND surface) const;
    std::wstring RecordTooltip(int index);
    // Runs `use` with the window's decoder while holding its token; false when
    // the token cannot be taken or the window has no decoder.
    bool WithDecoder(int index, const std::function<void(IZevoPlayCtrl&, HWND surface)>& use);
    void SendHostViewMessage(WPARAM request, LPARAM value);
    void AddCellToolButtons();
    // Record button 1401: stops the window's recording or starts one.
    void ToggleWindowRecord(int index);
    // Decoder events 3 and 4: the record button of the recording window turns red or back.
    void ShowRecordButton(HWND surface, bool recording);
    std::string MediaFolder(const char* key, const char* fallbackName);
    int ChannelNumberOf(int index, bool* known);
    // False, after telling the operator, when the user lacks the right (its number as text).
    bool RequireRight(const char* right);
    void StartTours();
    void StopTours();
    // The tour file of tav/config/ beside the plug-in, saved without any tour.
    void EmptyTourFile();
    int RunDialog(CZDialog& dialog);

    ILiveViewHost& m_host;
    PlayWndFactory m_playWndFactory;
    IVideoPlayWnd* m_playWnd = nullptr;
    QPointer<QWidget> m_playWidget;
    IZLanguage* m_language = nullptr;
    IZXmlParser* m_parser = nullptr;
    ICuConfig* m_config = nullptr;
    IDeviceConfig* m_devConfig = nullptr;
    IZMessageWnd* m_toast = nullptr;

    std::unique_ptr<CImgButton> m_splitter;
    std::array<std::unique_ptr<CImgButton>, kBottomButtonCount> m_bottom;
    QImage m_splitterRight, m_splitterLeft, m_bottomBar, m_toolStrip;
    std::unique_ptr<CMapMiniatureDlg> m_mapMiniature;
    std::unique_ptr<CVideoZoomDlg> m_zoomDlg;
    std::unique_ptr<CVideoPosDlg> m_posDlg;
    std::unique_ptr<CMediaFileNamer> m_mediaNamer;
    QImage m_toolCamera, m_toolCameraSelected;
    std::unique_ptr<CPTZControlExDlg> m_ptzDialog;
    std::unique_ptr<CMyLayerWnd> m_layer;
    int m_layerIndex = -1;
    int m_layerRateMode = -1;  // the window's rate mode before the layer, -1 none
    CVoiceIntercom* m_intercom = nullptr;
    HWND m_talkingSurface = nullptr;
    QImage m_talkNormal, m_talkSelected;
    std::unique_ptr<CLocalBrowseStrategy> m_browse;
    std::unique_ptr<COrganDevDlg> m_panel;
    std::unique_ptr<CAlarmSound> m_alarmSound;
    std::unique_ptr<CViewThreads> m_restore;
    AlarmReactionSettings m_alarm;
    int m_idleLock = 1;
    int m_idleMinutes = 5;

    IZevoCommand* m_command = nullptr;
    std::string m_sessionId, m_domainId, m_domainName, m_rootAreaId, m_rootAreaName, m_rights;

    bool m_linkUp = false;
    PictureParamsBinding m_pictureParams;
    std::unique_ptr<CImageParamDlg> m_pictureDlg;
    bool m_firstStart = true;
    bool m_fullScreen = false;
    QPointer<QWidget> m_savedPlayParent;
    QPointer<QWidget> m_hiddenFrame;
    bool m_panelHidden = false;
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_stopAutoPlay{false};
    std::atomic<int> m_workers{0};
    int m_interceptShow = 0;
    int m_transport = 0;
    int m_audioFilter = 1;
    int m_streamLevel = 0;
    int m_windowCount = 6;
    int m_cmsVerType = 0;
    int m_markedLayout = -1;  // index of the marked layout button, -1 none
    ZPlayWndNotice m_lastNotice{};
    DecoderTokenMap m_tokens;
    std::wstring m_photoTitle, m_recordTitle, m_stopRecordTitle;
    bool m_created = false;
    bool m_shutDown = false;

    std::function<int(const std::wstring&, const std::wstring&, int)> m_messageBoxHook;
    std::function<void(LiveContextMenu&)> m_menuHook;
    std::function<void(CTalkManageDlg&)> m_talkManagerHook;
    std::function<void(CZDialog&)> m_dialogHook;
    std::unique_ptr<CViewTourPlayer> m_tourPlayer;
    std::unique_ptr<CTourRunner> m_tours;
    QTimer* m_tourTimer = nullptr;  // a child of the view
};
