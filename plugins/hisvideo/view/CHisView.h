#pragma once
// The recorded-video tab's view: the split-screen play window on the left,
// the search panel on the right, the record list sliding over the lower part
// of the play window, the device-tree pop-up, the zoom window and the bottom
// bar. It owns the play registry that runs one record session per play
// window and per download, answers the play window's notices, routes the
// sessions' notices, and serves its panels (through IHisView) with the
// message box, the right check and the toast window. Its parts: the
// play-window control (CHisPlayControl: the play window's notices, the context
// menu, starting and closing sessions, their notices) and the media part
// (CHisMedia: snapshots, clips, the zoom window and the decoders' events).
//
// Threads: everything here runs on the user-interface thread. Sessions report
// on their own threads; CodecEventProc and DecoderEventProc copy what they are
// given and post it to the user-interface thread through the view's worker,
// which drops it once the view is gone.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/WinTypes.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/UiWorker.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "playwnd/ZPlayWndNotice.h"
#include "plugins/hisvideo/dialogs/CDevTreeDlg.h"
#include "plugins/hisvideo/dialogs/CVideoDevDlg.h"
#include "plugins/hisvideo/dialogs/IHisView.h"
#include "plugins/hisvideo/models/DownloadSettings.h"
#include "plugins/hisvideo/models/PlayWindowExtra.h"
#include "plugins/hisvideo/view/HisViewLayout.h"

class CHisMedia;
class CHisPlayControl;
class CImgButton;
class CToolTipCtrl;
class CVideoZoomDlg;
class IHisRecordList;
class IFileCodec;
class IZMessageWnd;
class IZXmlParser;
class PlayWndCells;
struct HisContextMenu;
struct ZStoreLogQuery;
struct ZStoreLogRecord;

using HisPlayWndFactory = std::function<IVideoPlayWnd*()>;

constexpr UINT kHisViewControlId = 0xE900;
constexpr UINT kHisPlayWndControlId = 51236;

// Control ids of the view's buttons.
enum HisViewButton : UINT {
    kSplitterButton = 4321,
    kLayoutOneButton = 4322,  // 4322-4325: 1, 4, 6, 9 windows
    kLocalPlayButton = 4331,
    kLocalSettingsButton = 4332,
};

// Notice codes of the cells' tool strip and slider.
enum HisToolCode : UINT {
    kSliderReleased = 1201,
    kToolPlay = 1202,
    kToolPause = 1203,
    kToolStop = 1204,
    kToolFast = 1205,
    kToolSlow = 1206,
    kToolSound = 1207,
    kToolSnapshot = 1208,
    kTipSlider = 1501,
    kTipPlay = 1502,
    kTipLast = 1508,
};
constexpr int kHisToolPictureCount = 12;  // normal and hot of the six tool buttons
constexpr int kHisSliderPictureCount = 4;

class CHisView : public QWidget, public IMessageHandler, public IHisView {
public:
    // `tooltips`: the frame's tooltip control for the bar buttons; `playWnd`
    // makes the play window (null: the ZevoPlayWnd library beside the plug-in);
    // `pluginFolder` (ending in "/") holds the decoder adapters, the cache and
    // the local player (empty: the plug-in's own folder).
    CHisView(CToolTipCtrl* tooltips, QWidget* parent, HisPlayWndFactory playWnd = nullptr,
             const std::string& pluginFolder = std::string());
    ~CHisView() override;
    CHisView(const CHisView&) = delete;
    CHisView& operator=(const CHisView&) = delete;

    // The window's creation: play window, panels, buttons, first layout.
    void OnCreate();
    // The window's destruction (also the table's Close); a second run does nothing.
    void Shutdown();

    void InitSession(IZevoCommand* command, const char* sessionId, const char* rootAreaId, const char* rootAreaName,
                     const char* rights);
    // Empties the device tree; the tree's answer.
    int OnLinkLost();
    int OnTableShow(intptr_t value);
    void OnTableEnable(intptr_t value);
    void SetInterceptShow(int value);

    // Layout commands 4322-4325.
    void SelectLayout(UINT command);
    void ToggleSearchPanel();
    // The bar's picture buttons, as a click at that point of the view.
    void ClickBarButton(const QPoint& point);
    void StartLocalPlayer();
    // The local settings sheet (command 4332), modal.
    void OpenSettingsSheet();

    LRESULT OnPlayWndNotice(ZPlayWndNotice* notice);
    void OnCommand(UINT id);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Playback control.
    int StartPlay(const char* key, int windowIndex, const ZPlayChannelInfo& channel, int recordIndex) override;
    int StartDownload(const std::wstring& path, const ZPlayChannelInfo& channel) override;
    void CloseCodecAsync(int kind, int index, const std::wstring& text) override;
    void CloseCodec(int kind, int index, const std::wstring& text);
    // The session of the window, or null.
    IFileCodec* Session(int index);

    // Snapshots, clips, zoom.
    void TakeSnapshot(int index);
    void StartClip();
    void ShowZoom();
    // Before the window's session ends: the zoom window lets go of it.
    void ReleaseZoomOf(int index);
    CHisMedia& Media() { return *m_media; }

    // The sessions' callback (`user` is the view).
    static void CodecEventProc(HWND owner, int mode, int kind, int value, void* data, void* user);

    // What the parts share.
    std::wstring Text(const char* section, const char* key);
    // The folder of the decoder adapters, the cache and the local player.
    const std::string& PluginFolder() const { return m_pluginFolder; }
    // Hands a call of any thread to the user-interface thread; it runs only while the view lives.
    void PostToView(std::function<void()> call);

    // IHisView
    int ShowMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption, UINT type) override;
    int CheckRight(const char* right) override;
    void ShowToast(const std::wstring& title, const std::wstring& text, int kind, const std::wstring& extra) override;
    void ShowDeviceTreePopup(bool show) override;
    bool IsListMaximised() const override { return m_list == ListPanelState::kMaximised; }
    void HideMaximisedList() override;
    void MaximiseHiddenList() override;
    ICuConfig* Config() override { return m_config; }
    IZLanguage* Language() override { return m_language; }
    IZevoCommand* Command() override { return m_command; }
    std::string SessionId() const override;
    bool IsInitialised() const override { return m_initialised; }
    int CmsVersionType() const override { return m_cmsVerType; }
    int LanguageSetting() const override { return m_loginLang; }
    DownloadSettings& Downloads() override { return m_downloads; }
    CRecordPlay* RecordPlay() override { return m_recordPlay.get(); }
    IVideoPlayWnd* PlayWnd() override { return m_playWnd; }

    // The record list panel once it exists (null until then).
    void SetRecordList(IHisRecordList* list) { m_recordList = list; }
    IHisRecordList* RecordList() const { return m_recordList; }

    // State as tests and the table read it.
    ListPanelState ListState() const { return m_list; }
    bool IsSearchShown() const;
    int InterceptShow() const { return m_interceptShow; }
    bool IsClosing() const { return m_closing; }
    int PressedLayout() const { return m_pressedLayout; }
    const std::string& Rights() const { return m_rights; }
    HisViewLayout CurrentLayout() const;
    CImgButton* Button(UINT id) const;
    int BarButtonState(int which) const;  // 0 change, 1 extend, 2 shrink
    QWidget* RecordListPanel() const { return m_listPanel; }
    CVideoDevDlg* SearchPanel() const { return m_searchPanel; }
    CDevTreeDlg* TreePopup() const { return m_treePopup; }
    CVideoZoomDlg* ZoomDialog() const;
    const ZPlayWndNotice& ContextNotice() const;
    uint16_t NextDownloadId() const;
    void SetNextDownloadId(uint16_t id);  // test seam: the counter near its wrap
    // The player the local-player button starts: the plug-in folder's "ZevoIndiePlayer".
    std::string LocalPlayerPath() const { return m_pluginFolder + "ZevoIndiePlayer"; }

    // Test seams: what a modal message box and the context menu do instead of
    // waiting for the user.
    void SetMessageBoxHook(std::function<int(const std::wstring&, const std::wstring&, UINT)> hook) {
        m_messageBoxHook = std::move(hook);
    }
    void SetContextMenuHook(std::function<void(HisContextMenu&)> hook);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct BarButton {
        int state = 0;  // 0 normal, 1 hot, -1 not drawn
        QRect rect;
        QImage normal, hot;
    };
    int Setting(const char* section, const char* key);
    void LoadPictures();
    void CreatePlayWnd();
    void AddToolButtons();
    void CreatePanels();
    void CreateButtons();
    void SetLayoutButtonPictures(int pressed);
    void LayoutChildren();
    void LayoutPanels();
    void SetListState(ListPanelState state);


    CToolTipCtrl* m_tooltips;
    HisPlayWndFactory m_playWndFactory;
    IVideoPlayWnd* m_playWnd = nullptr;
    QPointer<QWidget> m_playWidget;
    std::unique_ptr<PlayWndCells> m_cells;
    std::unique_ptr<CRecordPlay> m_recordPlay;
    IZLanguage* m_language = nullptr;
    IZXmlParser* m_parser = nullptr;
    ICuConfig* m_config = nullptr;
    IZMessageWnd* m_toast = nullptr;
    IZevoCommand* m_command = nullptr;
    std::string m_sessionId, m_rights;
    std::string m_pluginFolder;

    // The panels (the record list a placeholder until it exists).
    IHisRecordList* m_recordList = nullptr;
    QPointer<QWidget> m_listPanel;
    QPointer<CVideoDevDlg> m_searchPanel;
    QPointer<CDevTreeDlg> m_treePopup;
    int m_treeWidth = 0;
    std::unique_ptr<CHisMedia> m_media;
    std::unique_ptr<CHisPlayControl> m_play;

    std::unique_ptr<CImgButton> m_splitter;
    std::unique_ptr<CImgButton> m_layoutButtons[kHisLayoutButtonCount];
    std::unique_ptr<CImgButton> m_localPlay, m_localSettings;
    int m_pressedLayout = -1;
    BarButton m_change, m_extend, m_shrink;
    QImage m_bar, m_toolStrip, m_splitterRight, m_splitterLeft;
    // The cells' tool-button and slider pictures: the play window keeps pointers to them.
    QImage m_toolPictures[kHisToolPictureCount];
    QImage m_sliderPictures[kHisSliderPictureCount];

    ListPanelState m_list = ListPanelState::kHidden;
    int m_cmsVerType = 0, m_loginLang = 0, m_interceptShow = 0;
    bool m_created = false, m_shutDown = false, m_initialised = false, m_initialising = false;
    std::atomic<bool> m_closing{false};
    DownloadSettings m_downloads{};

    std::function<int(const std::wstring&, const std::wstring&, UINT)> m_messageBoxHook;
    CUiWorker m_worker;  // last: it goes first, dropping what sessions posted
};
