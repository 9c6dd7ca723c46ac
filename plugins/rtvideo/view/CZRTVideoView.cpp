/*
 * Runs the live video page: it builds the play window, device panel and bottom bar, places them,
 * and ties them to helper objects for tours, alarms, talk, PTZ and media. Play window notices
 * enter through WindowProc and are handed to the helpers. Decoder events enter through the static
 * OnDecoderEvent, and work for the user-interface thread is posted through m_worker. Decoders are
 * borrowed through WithDecoder, guarded by the tokens in m_tokens. The constructor makes the
 * helpers, OnCreate the widgets, and InitFromHost then passes the session on; Shutdown ends it all
 * in a fixed order.
 */
#include "plugins/rtvideo/view/CZRTVideoView.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <cstring>

#include "collect/IZCollectWnd.h"
#include "common/GuIdField.h"
#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CMessageBoxDlg.h"
#include "controls/CWatchedWindow.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "device/DeviceRecords.h"
#include "language/IZLanguage.h"
#include "language/TextTemplate.h"
#include "messagewnd/IZMessageWnd.h"
#include "nodetree/IZNodeTree.h"
#include "palette/Palette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/PlayWndEmbedding.h"
#include "plugins/api/IZClientTable.h"
#include "plugins/kit/CMediaFileNamer.h"
#include "plugins/kit/PlayWndLibrary.h"
#include "plugins/rtvideo/dialogs/CImageParamDlg.h"
#include "plugins/rtvideo/models/AutostartEntry.h"
#include "plugins/rtvideo/models/CTourRunner.h"
#include "plugins/rtvideo/organ/CLocalBrowseStrategy.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/OrganVideoSheet.h"
#include "plugins/rtvideo/pages/CRTPropertySheet.h"
#include "plugins/rtvideo/view/CLive3DPositioning.h"
#include "plugins/rtvideo/view/CLiveAccount.h"
#include "plugins/rtvideo/view/CLiveAlarms.h"
#include "plugins/rtvideo/view/CLiveChannelDialogs.h"
#include "plugins/rtvideo/view/CLiveMapPreview.h"
#include "plugins/rtvideo/view/CLiveMedia.h"
#include "plugins/rtvideo/view/CLivePictureDialog.h"
#include "plugins/rtvideo/view/CLivePtzDialog.h"
#include "plugins/rtvideo/view/CLiveRestore.h"
#include "plugins/rtvideo/view/CLiveTalk.h"
#include "plugins/rtvideo/view/CLiveTours.h"
#include "plugins/rtvideo/view/CMapMiniatureDlg.h"
#include "plugins/rtvideo/view/CMyLayerWnd.h"
#include "plugins/rtvideo/view/CViewSettingsOwner.h"
#include "plugins/rtvideo/view/DecoderTokenHold.h"
#include "plugins/rtvideo/view/ILiveViewHost.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"
#include "plugins/rtvideo/view/LiveViewCommands.h"
#include "plugins/rtvideo/view/MapPreviewRequest.h"
#include "xml/IZXmlParser.h"

namespace {

constexpr const char* kSection = "realtime";

// Picture names of one bottom bar button, without folder or extension, and the text key of its
// tooltip. A null tipKey marks a layout button. Those rows share their index with
// kLayoutWindowCounts, so they must stay first and in the same order.
struct BottomButtonLook {
    const char* normal;
    const char* selected;
    const char* tipSection;
    const char* tipKey;
};

// In control-id order from 3321.
constexpr BottomButtonLook kBottomButtons[kBottomButtonCount] = {
    {"cu_R1", "cu_sel_R1", nullptr, nullptr},
    {"cu_R4", "cu_sel_R4", nullptr, nullptr},
    {"cu_R6", "cu_sel_R6", nullptr, nullptr},
    {"cu_R9", "cu_sel_R9", nullptr, nullptr},
    {"cu_R16", "cu_sel_R16", nullptr, nullptr},
    {"cu_R25", "cu_sel_R25", nullptr, nullptr},
    {"cu_R36", "cu_sel_R36", nullptr, nullptr},
    {"cu_local_cfg", "cu_sel_local_cfg", "realtime", "system_cfg"},
    {"cu_PTZ", "cu_sel_PTZ", "realtime", "PTZ_control"},
    {"cu_param", "cu_sel_param", "realtime", "pic_param"},
    {"cu_full_screen", "cu_sel_full_screen", "public", "p_Full"},
    {"cu_tour_cfg", "cu_sel_tour_cfg", "realtime", "tour_cfg"},
    {"cu_talk_manage", "cu_sel_talk_manage", "realtime", "talk_manage"},
};

// For example, "cu_R4" becomes realtime\cu_R4.jpg.
std::string SkinName(const char* name) { return std::string("realtime\\") + name + ".jpg"; }

// A position is a window count less one, so 5 finds the layout of six windows and 8 that of nine.
// A position without a layout gives -1, which SetLayout ignores.
int LayoutIndexOfPosition(int position) {
    for (int i = 0; i < kLayoutButtonCount; ++i)
        if (kLayoutWindowCounts[i] - 1 == position) return i;
    return -1;
}

// Stops one short of kNoticeTextChars to leave room for the closing zero; longer text is cut, and
// empty text leaves just the zero.
void CopyToNoticeText(ZPlayWndNotice& notice, const std::wstring& text) {
    size_t i = 0;
    for (; i + 1 < static_cast<size_t>(kNoticeTextChars) && i < text.size(); ++i)
        notice.text[i] = static_cast<char16_t>(text[i]);
    notice.text[i] = 0;
}

}  // namespace

CZRTVideoView::CZRTVideoView(ILiveViewHost& host, QWidget* parent, PlayWndFactory playWnd)
    : QWidget(parent), m_host(host), m_playWndFactory(std::move(playWnd)) {
    // A caller may pass its own factory to put another play window in place; an empty one means
    // the library's.
    if (!m_playWndFactory) m_playWndFactory = CreatePlayWndFromLibrary;
    SetDlgCtrlID(this, kViewControlId);
    setObjectName(QStringLiteral("ZevoRTVideo"));
    m_language = ZevoCreateLanguage();
    m_parser = ZevoCreateParser();
    // The configuration comes out of the parser, so either can be missing; that is why later uses
    // test m_config.
    if (m_parser) {
        m_config = m_parser->GetConfig();
        if (m_config) m_config->Load("cu_config.xml");
    }
    m_toast = ZCreateMessageWnd(nullptr);
    m_browse = std::make_unique<CLocalBrowseStrategy>();
    m_tours = std::make_unique<CLiveTours>(*this);
    m_alarms = std::make_unique<CLiveAlarms>(*this);
    m_account = std::make_unique<CLiveAccount>(*this);
    // The restore helper is given the tours object, so m_tours must have been made by here.
    m_restore = std::make_unique<CLiveRestore>(*this, *m_tours);
    m_ptz = std::make_unique<CLivePtzDialog>(*this);
    m_positioning = std::make_unique<CLive3DPositioning>(*this);
    m_talk = std::make_unique<CLiveTalk>(*this);
    m_media = std::make_unique<CLiveMedia>(*this);
    m_channelDialogs = std::make_unique<CLiveChannelDialogs>(*this);
    m_picture = std::make_unique<CLivePictureDialog>(*this);
    m_mapPreview = std::make_unique<CLiveMapPreview>(*this);
}

// Shutdown comes before the releases, so that workers and dialogs end while the configuration and
// language objects they can reach through the view still exist. If it has run already, the call
// returns at once.
CZRTVideoView::~CZRTVideoView() {
    Shutdown();
    if (m_config) m_config->Release();
    if (m_parser) m_parser->Release();
    if (m_language) m_language->Release();
}

std::wstring CZRTVideoView::Text(const char* section, const char* key) {
    return m_language ? m_language->GetText(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str()) : std::wstring();
}

// The fallback applies when the configuration or the key is missing; a value that is present goes
// through StrToInt, whatever its text.
int CZRTVideoView::SettingInt(const char* key, int fallback) {
    const char* value = m_config ? m_config->GetValue(kSection, key) : nullptr;
    return value ? StrToInt(value) : fallback;
}

// Builds the widgets once; a second call does nothing. The order matters: the pictures are loaded
// before the play window and splitter are given their addresses, the panel exists before the
// stream defaults are sent to it, and the bottom buttons exist before SetLayout, which uses them
// without a null check.
void CZRTVideoView::OnCreate() {
    if (m_created) return;
    m_created = true;
    m_media->LoadTitles();
    setWindowTitle(QString::fromStdWString(Text("public", "p_title")));

    LoadSkinImage(SkinName("cu_splite_right"), m_splitterRight);
    LoadSkinImage(SkinName("cu_splite_right_left"), m_splitterLeft);
    LoadSkinImage(SkinName("cu_bottom_bar"), m_bottomBar);
    LoadSkinImage(SkinName("cu_palytool_bk"), m_toolStrip);
    m_talk->Create();

    CreatePlayWnd();
    m_panel = std::make_unique<COrganDevDlg>(*this, this);
    m_panel->show();
    m_media->AddCellToolButtons();
    CreateBottomBar();
    m_media->EnsureMediaFolders();

    ApplyStreamDefaults(SettingInt("audio_filter", 1), SettingInt("stream_protocol", 0), SettingInt("codec_level", 0));
    m_interceptShow = SettingInt("intercept_show", 0) != 0 ? 1 : 0;

    if (m_playWnd) {
        m_playWnd->ReserveWindows(kReservedWindows);
        m_windowCount = 6;
        SetLayout(5, FALSE, FALSE);
        // Adds a token entry for the windows of the full count, not just the six on view.
        // WithDecoder gives up on a surface whose token it cannot get, so windows that a larger
        // layout shows later need theirs too.
        const int all = m_playWnd->GetWindowCount(TRUE);
        for (int i = 0; i < all; ++i) m_tokens.Add(m_playWnd->GetVideoHwnd(i), 1);
    }
    m_account->SetIdleLock(SettingInt("nonaction_lock", 1), SettingInt("nonaction_minute", 5));
    m_alarms->Load();
    // Stays 0 when the setting is missing. It picks the tree's query mode here, and
    // ShowContextMenu builds its menu from it later.
    m_cmsVerType = 0;
    if (const char* type = m_config ? m_config->GetValue("culogin", "cmsVerType") : nullptr)
        m_cmsVerType = StrToInt(type);
    if (IZNodeTree* tree = m_panel->GetNodeTree()) tree->SetQueryMode(m_cmsVerType);
    LayoutChildren();
}

// Keeps two views of one object: the interface for video calls and the widget for geometry and
// parenting. If no interface results, the page goes on without video, which is why later methods
// test m_playWnd.
void CZRTVideoView::CreatePlayWnd() {
    const EmbeddedPlayWnd made = MakeEmbeddedPlayWnd(m_playWndFactory, this, kPlayWndControlId,
                                                     {TRUE, Palette::kLiveVideoBack, Palette::kLivePromptText});
    m_playWnd = made.playWnd;
    m_playWidget = made.widget;
    if (!m_playWnd) return;
    m_playWnd->SetToolStripImage(&m_toolStrip);
    m_playWnd->SetSelectFrameColor(Palette::kLiveSelection);
    m_playWnd->SetCaptionTextColor(Palette::kLiveCaptionText);
    m_playWidget->show();
}

void CZRTVideoView::CreateBottomBar() {
    m_splitter = std::make_unique<CImgButton>(12, this);
    SetDlgCtrlID(m_splitter.get(), kSplitterButtonId);
    m_splitter->SetSharedImages(&m_splitterRight, &m_splitterRight);
    m_splitter->setAccessibleName(QString::fromStdWString(Text("realtime", "panel_toggle")));
    m_splitter->show();
    for (int i = 0; i < kBottomButtonCount; ++i) {
        auto button = std::make_unique<CImgButton>(12, this);
        SetDlgCtrlID(button.get(), kFirstBottomButtonId + i);
        const BottomButtonLook& look = kBottomButtons[i];
        if (look.tipKey) {
            button->SetToolTip(m_host.Tooltips(), Text(look.tipSection, look.tipKey).c_str());
        } else {
            // A layout button shows only its picture: named after its window count.
            button->setAccessibleName(QString::fromStdWString(
                FillTemplate(Text("realtime", "layout_windows"), {}, {kLayoutWindowCounts[i]})));
        }
        button->show();
        m_bottom[i] = std::move(button);
    }
    ResetLayoutButtons();
}

// Gives the buttons their plain pictures again, which wipes the pressed look of the former layout
// before SetLayout marks the new one. The buttons must all exist.
void CZRTVideoView::ResetLayoutButtons() {
    for (int i = 0; i < kBottomButtonCount; ++i) {
        const BottomButtonLook& look = kBottomButtons[i];
        m_bottom[i]->SetImages(SkinName(look.normal).c_str(), SkinName(look.selected).c_str());
    }
}

// Gathers the present sizes and leaves the arithmetic to ComputeLiveViewLayout. LayoutChildren and
// paintEvent both use it, so the painted splitter strip agrees with where the widgets were put. A
// button not made yet counts as an invalid QSize.
LiveViewLayout CZRTVideoView::CurrentLayout() const {
    LiveViewMetrics metrics;
    metrics.client = size();
    metrics.bottomBarHeight = m_bottomBar.height();
    metrics.splitter = m_splitterRight.size();
    metrics.panelShown = !m_panelHidden;
    for (int i = 0; i < kBottomButtonCount; ++i) metrics.buttons[i] = m_bottom[i] ? m_bottom[i]->size() : QSize();
    return ComputeLiveViewLayout(metrics);
}

void CZRTVideoView::LayoutChildren() {
    // Resizes before OnCreate are ignored. OnCreate sets the flag before it makes the children, so
    // a resize in between can find some missing; hence the null checks below.
    if (!m_created) return;
    const LiveViewLayout layout = CurrentLayout();
    // In full screen the play widget is a window of its own with the screen's geometry, which a
    // layout of this view must not overwrite.
    if (m_playWidget && !m_fullScreen) m_playWidget->setGeometry(layout.playWnd);
    if (m_splitter) m_splitter->setGeometry(layout.splitter);
    if (m_panel) {
        m_panel->setGeometry(layout.panel);
        m_panel->setVisible(!m_panelHidden);
    }
    for (int i = 0; i < kBottomButtonCount; ++i)
        if (m_bottom[i]) m_bottom[i]->setGeometry(layout.buttons[i]);
    update();
}

void CZRTVideoView::resizeEvent(QResizeEvent*) { LayoutChildren(); }

void CZRTVideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Palette::kLiveViewFace));
    PaintTabViewFrame(painter, size(), m_bottomBar, ToQColor(Palette::kViewEdge), 3, 0);
    painter.fillRect(CurrentLayout().splitterStrip, ToQColor(Palette::kViewEdge));
}

// Keeps the session's details and passes the same arguments to the panel if there is one. OnCreate
// makes the panel but does not pass them on, so it has to run first.
void CZRTVideoView::InitFromHost(IZevoCommand* command, const char* sessionId, const char* domainId,
                                 const char* domainName, const char* rootAreaId, const char* rootAreaName,
                                 const char* rights) {
    m_command = command;
    m_sessionId = TextOrEmpty(sessionId);
    m_domainId = TextOrEmpty(domainId);
    m_domainName = TextOrEmpty(domainName);
    m_rootAreaId = TextOrEmpty(rootAreaId);
    m_rootAreaName = TextOrEmpty(rootAreaName);
    m_rights = TextOrEmpty(rights);
    if (m_panel) m_panel->Init(command, sessionId, domainId, domainName, rootAreaId, rootAreaName, rights);
    m_linkUp = true;
}

void CZRTVideoView::OnLinkLost() {
    m_linkUp = false;
    if (m_panel) m_panel->OnLinkLost();
}

void CZRTVideoView::OnPuOnlineState(const PuOnlineState& state) {
    if (m_panel) m_panel->OnPuOnlineState(state);
}

void CZRTVideoView::OnChildDomainState(const ChildDomainState& state) {
    if (m_panel) m_panel->OnChildDomainState(state);
}

// The three values are stored even without a panel. With one, transport and stream level go to
// both the device tree and the favourites, so that a channel played from either starts from the
// same defaults.
void CZRTVideoView::ApplyStreamDefaults(int audioFilter, int transport, int streamLevel) {
    m_audioFilter = audioFilter;
    m_transport = transport;
    m_streamLevel = streamLevel;
    if (!m_panel) return;
    if (IZNodeTree* tree = m_panel->GetNodeTree()) {
        tree->SetTransport(-1, transport);
        tree->SetStreamLevel(-1, streamLevel);
    }
    if (IZCollectWnd* favorites = m_panel->GetCollectWnd()) {
        favorites->SetTransport(-1, transport);
        favorites->SetStreamLevel(-1, streamLevel);
    }
}

int CZRTVideoView::GetViewSelectedWindow() { return m_playWnd ? m_playWnd->GetSelectedWindow() : -1; }

int CZRTVideoView::ShowMessageBox(UINT style, HWND parent, const std::wstring& text, const std::wstring& caption) {
    // If the handle yields no widget, the other overload takes this view as the parent.
    return ShowMessageBox(WidgetFromHandle(parent), text, caption, static_cast<int>(style));
}

void CZRTVideoView::ShowNotice(const std::wstring& title, const std::wstring& text) {
    ShowToast(title, text, 0, std::wstring(), 0);
}

CToolTipCtrl* CZRTVideoView::GetToolTip() { return m_host.Tooltips(); }

void CZRTVideoView::OnFirstStart() {
    if (!m_firstStart) return;
    // Cleared before the call, so a second start arriving while the restore begins is turned away.
    m_firstStart = false;
    m_restore->StartAfterLogin();
}

void CZRTVideoView::RestoreLayout(int count) {
    m_windowCount = count;
    // SetLayout takes positions, so a remembered count of 9 becomes position 8. The last argument
    // keeps the restored count from being written back to the configuration.
    SetLayout(count - 1, FALSE, FALSE);
}

void CZRTVideoView::OnAlarm(const AlarmRecord* record) { m_alarms->OnAlarm(record); }

void CZRTVideoView::OnNodeRemoved(const std::string& nodeId, const std::string& domainId) {
    m_restore->OnNodeRemoved(nodeId, domainId);
}

void CZRTVideoView::OnChildDomainDeleted(const std::string& domainId) { m_restore->OnChildDomainDeleted(domainId); }

// Changes the split, marks its button and adapts the stream levels. An unknown position, a missing
// play window or the layout already marked ends the call before anything changes. The count is
// written to the configuration just when store is set.
void CZRTVideoView::SetLayout(int position, BOOL notify, BOOL store) {
    const int index = LayoutIndexOfPosition(position);
    if (index < 0 || !m_playWnd) return;
    if (index == m_markedLayout) return;
    // Read before the split changes, because AdjustStreamLevels needs the cell that was zoomed
    // under the old layout.
    const int zoomedBefore = m_playWnd->GetZoomedCell();
    const int count = kLayoutWindowCounts[index];
    int refused = 0;
    if (count == 6) {
        refused = m_playWnd->SetSpecialSplit(1, notify);
    } else {
        // The even grids are squares, so the side is the root of the count: 9 gives 3 by 3, and
        // what is left over, 36, gives 6 by 6. Six windows form no square and take the special
        // split above.
        const int side = count == 1 ? 1 : count == 4 ? 2 : count == 9 ? 3 : count == 16 ? 4 : count == 25 ? 5 : 6;
        refused = m_playWnd->SetSplit(side, side, notify);
    }
    // After a refused split the marked button, window count and stream levels must still describe
    // the old layout, so nothing below may run.
    if (refused != 0) return;

    ResetLayoutButtons();
    const std::string pressed = "cu_press_R" + std::to_string(count);
    const std::string selected = "cu_sel_R" + std::to_string(count);
    m_bottom[index]->SetImages(SkinName(pressed.c_str()).c_str(), SkinName(selected.c_str()).c_str());
    m_markedLayout = index;
    m_windowCount = count;

    if (count == 1)
        m_playWnd->SwitchStreamLevel(0, 0);
    else
        AdjustStreamLevels(zoomedBefore, count, count == 6 ? 0 : 1);
    if (store && m_config) m_config->SetValue(kSection, "wndCount", std::to_string(count).c_str());
    LayoutChildren();
}

// Window 0 gets the given level, which SetLayout picks as 0 for the split of six and 1 for the
// even grids. A window that was zoomed falls back to level 1 if the new layout still has it: with
// 4 windows, number 3 is switched and number 4 is not. Window 0 is left out of that step, as its
// level has just been set.
void CZRTVideoView::AdjustStreamLevels(int zoomedWindow, int windowCount, int level) {
    if (!m_playWnd) return;
    m_playWnd->SwitchStreamLevel(0, level);
    if (zoomedWindow > 0 && zoomedWindow < windowCount) m_playWnd->SwitchStreamLevel(zoomedWindow, 1);
}

void CZRTVideoView::ToggleOrganPanel() {
    m_panelHidden = !m_panelHidden;
    m_splitter->SetSharedImages(m_panelHidden ? &m_splitterLeft : &m_splitterRight,
                                m_panelHidden ? &m_splitterLeft : &m_splitterRight);
    LayoutChildren();
}

void CZRTVideoView::CloseFloatingDialogs() {
    m_mapPreview->Close();
    // Made again on the next use, as children of whatever then shows the video.
    m_channelDialogs->Close();
    m_ptz->Close();
}

// Lifts the play widget out of the view into a frameless window over the screen it is on. It does
// nothing when already in full screen, or without a play widget or a screen of real size.
void CZRTVideoView::EnterFullScreen() {
    if (m_fullScreen || !m_playWidget) return;
    QScreen* screen = m_playWidget->screen() ? m_playWidget->screen() : QGuiApplication::primaryScreen();
    if (!screen || screen->geometry().width() <= 0 || screen->geometry().height() <= 0) return;
    // Must be read before setParent(nullptr) below clears it; ExitFullScreen puts the widget back
    // there.
    m_savedPlayParent = m_playWidget->parentWidget();
    CloseFloatingDialogs();
    m_playWidget->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
    m_playWidget->setGeometry(screen->geometry());
    // Qt hides a widget when its parent changes, so it has to be shown again.
    m_playWidget->show();
    if (m_playWnd) {
        if (QWidget* surface = WidgetFromHandle(m_playWnd->GetVideoHwnd(0))) surface->setFocus();
    }
    // The host's frame steps aside while the play window covers the screen.
    QWidget* hostView = parentWidget();
    m_hiddenFrame = hostView ? hostView->parentWidget() : nullptr;
    if (m_hiddenFrame) m_hiddenFrame->hide();
    m_fullScreen = true;
    // Esc is a hot key while full screen: it ends it wherever the focus is.
    qApp->installEventFilter(this);
}

void CZRTVideoView::ExitFullScreen() {
    if (!m_fullScreen) return;
    if (m_hiddenFrame) m_hiddenFrame->show();
    if (size().isEmpty()) return;
    CloseFloatingDialogs();
    if (m_playWidget) {
        // Returns to the parent saved on entry, or to this view if there is none. Qt::Widget makes
        // it an ordinary child again instead of a window.
        m_playWidget->setParent(m_savedPlayParent ? m_savedPlayParent.data() : this, Qt::Widget);
        m_playWidget->show();
    }
    // Cleared before LayoutChildren, which leaves the play widget alone while the flag is set.
    m_fullScreen = false;
    LayoutChildren();
    qApp->removeEventFilter(this);
}

// Sits on the application object during full screen, so it sees key presses meant for other
// widgets too. Returning true swallows the Esc that ended full screen. While m_escReleased is
// above 0 the key passes through, so a dialog run by RunWithoutEscHotKey can use it.
bool CZRTVideoView::eventFilter(QObject* watched, QEvent* event) {
    if (m_fullScreen && m_escReleased == 0 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        ExitFullScreen();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Covers the windows from first up to, but not including, last. skip names one to leave out, and
// -1 leaves out none. Callers must have tested m_playWnd. A window whose decoder cannot be
// borrowed is passed over.
void CZRTVideoView::ApplyInterceptToPlaying(int first, int last, int skip, BOOL stop) {
    for (int i = first; i < last; ++i) {
        if (i == skip || !m_playWnd->IsPlaying(i)) continue;
        WithDecoder(i, [&](IZevoPlayCtrl& decoder, HWND surface) { decoder.InterceptShow(surface, stop); });
    }
}

void CZRTVideoView::OnTableVisibility(intptr_t value) {
    if (m_interceptShow && m_playWnd) {
        // 0 and the minimise command stop the display, other values resume it. While a cell is
        // zoomed it alone is switched here, since the double-click that zoomed it has already
        // stopped the others.
        const BOOL stop = (value == 0 || value == kSysCommandMinimise) ? TRUE : FALSE;
        const int zoomed = m_playWnd->GetZoomedCell();
        if (zoomed < 0) {
            ApplyInterceptToPlaying(0, m_playWnd->GetWindowCount(FALSE), -1, stop);
        } else if (m_playWnd->IsPlaying(zoomed)) {
            WithDecoder(zoomed, [&](IZevoPlayCtrl& decoder, HWND surface) { decoder.InterceptShow(surface, stop); });
        }
    }
    // Minimise and restore concern the video and the PTZ dialog; the map preview and channel
    // dialogs hear just of the other values.
    if (value != kSysCommandMinimise && value != kSysCommandRestore) {
        // One the operator closed stays closed until the next preview.
        m_mapPreview->OnTableVisibility(value);
        m_channelDialogs->OnTableVisibility(value);
    }
    m_ptz->Show(value);
}

void CZRTVideoView::OnTableEnable(intptr_t value) {
    m_mapPreview->OnTableEnable(value);
    m_ptz->Enable(value);
}

// Lends one window's decoder to a callback under that window's token. It returns false without
// calling back when the play window, the token or the decoder is missing; tokenHeld lets a caller
// tell a missing token from a missing decoder. The decoder is released right after the call, so
// the callback must not keep the reference.
bool CZRTVideoView::WithDecoder(int index, const std::function<void(IZevoPlayCtrl&, HWND)>& use, bool* tokenHeld) {
    if (tokenHeld) *tokenHeld = false;
    if (!m_playWnd) return false;
    const HWND surface = m_playWnd->GetVideoHwnd(index);
    DecoderTokenHold token(m_tokens, surface);
    if (tokenHeld) *tokenHeld = token.Held();
    if (!token.Held()) return false;
    IZevoPlayCtrl* decoder = m_playWnd->GetDecoder(index);
    if (!decoder) return false;
    use(*decoder, surface);
    decoder->Release();
    return true;
}

int CZRTVideoView::ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption, int style) {
    // A hook, when set, gives the answer in place of the box, so nothing modal opens.
    if (m_messageBoxHook) return m_messageBoxHook(text, caption, style);
    CWatchedWindow<CMessageBoxDlg> box(parent ? parent : this);
    box->SetButtonTexts(QString::fromStdWString(Text("public", "p_OK")),
                        QString::fromStdWString(Text("public", "p_cancel")));
    box->SetMessage(QString::fromStdWString(text), QString::fromStdWString(caption), style);
    return box->DoModal();
}

void CZRTVideoView::ShowToast(const std::wstring& title, const std::wstring& text, int kind, const std::wstring& extra,
                              COLORREF colour) {
    // A posted toast passes this test a second time when it runs, so one that was waiting when the
    // view began to close is dropped.
    if (m_closing || !m_toast) return;
    if (!IsUiThread()) {
        // Decoder threads report snapshots and recordings: the pop-up is the user-interface thread's.
        m_worker.Post([this, title, text, kind, extra, colour] { ShowToast(title, text, kind, extra, colour); });
        return;
    }
    m_toast->Show(1);
    m_toast->SetColors(colour, Palette::kToastFace, 0);
    m_toast->SetMessage(title.c_str(), text.c_str(), kind, extra.c_str());
}

void CZRTVideoView::SendHostViewMessage(WPARAM request, LPARAM value) {
    const HWND host = m_host.HostWindow();
    if (host) SendMessage(host, WM_HOSTVIEW_MESSAGE, request, value);
}

// Handles one notice from the play window. The answer travels both in notice->result and as the
// return value, and codes that set none answer 0. The meaning of index depends on the code: a
// window number, two packed numbers or a window handle.
LRESULT CZRTVideoView::OnPlayWndNotice(WPARAM wParam, ZPlayWndNotice* notice) {
    if (!notice) return 0;
    notice->result = 0;
    if (!m_playWnd) return 0;
    const int index = notice->index;
    switch (notice->code) {
    case PWN_CLICK:
        LocateChannelOf(index);
        m_picture->TellSelection(index);
        m_ptz->TellSelection(index);
        break;
    case PWN_CONTEXT:
        // Kept whole because a menu command arrives later and OnCommand takes its window from
        // here.
        m_lastNotice = *notice;
        m_picture->TellSelection(index);
        m_ptz->TellSelection(index);
        ShowContextMenu();
        break;
    case PWN_DBLCLICK: {
        // A window shown large gets stream level 0 and a small one level 1; the swap case below
        // follows the same rule.
        m_playWnd->SwitchStreamLevel(index, m_playWnd->IsLargeWindow(index) ? 0 : 1);
        if (m_interceptShow) {
            // With a cell zoomed the other windows are out of sight and are stopped; once the zoom
            // ends they resume. The double-clicked window is skipped, as it stays on view either
            // way.
            const BOOL stop = m_playWnd->GetZoomedCell() >= 0 ? TRUE : FALSE;
            ApplyInterceptToPlaying(0, m_playWnd->GetWindowCount(FALSE), index, stop);
        }
        break;
    }
    case 1301:
        CopyToNoticeText(*notice, m_media->RecordTooltip(index));
        break;
    case 1302:
        CopyToNoticeText(*notice, Text("public", "p_photo"));
        break;
    case 1303:
        CopyToNoticeText(*notice, Text(kSection, "talk"));
        break;
    case 1304:
        CopyToNoticeText(*notice, Text(kSection, "digital_zoom"));
        break;
    case kToolRecord:
        m_media->ToggleWindowRecord(index);
        break;
    case kToolSnapshot:
        m_media->Snapshot(index);
        break;
    case kToolZoom:
        m_channelDialogs->OpenDigitalZoom(index);
        break;
    case kToolTalk:
        m_talk->OnButton(index);
        break;
    case PWN_MOUSE:
        notice->result = static_cast<int32_t>(m_positioning->OnMouseNotice(*notice));
        break;
    case PWN_SWAPPED: {
        // Two window numbers share one value: 0x00020005 means target 2 and source 5. After the
        // stream levels are set to fit the sizes, the browse strategy and the tour runner are
        // told, so that they follow the swap.
        const int target = (static_cast<uint32_t>(index) >> 16) & 0xFFFF, source = index & 0xFFFF;
        for (int window : {target, source})
            m_playWnd->SwitchStreamLevel(window, m_playWnd->IsLargeWindow(window) ? 0 : 1);
        if (m_browse) m_browse->SwapWindows(target, source);
        m_tours->Runner().SwapWindows(target, source);
        break;
    }
    case PWN_DECODER_HANDSHAKE: {
        // index carries a window handle here. Going through uint32_t first keeps a set top bit
        // from being sign-extended when the pointer is wider.
        const HWND surface = reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(index)));
        // A wParam other than 0 gives the token back; 0 asks for it, and a result of 0 then means
        // it could not be had.
        if (wParam != 0) {
            m_tokens.GiveBack(surface);
            notice->result = 1;
        } else {
            notice->result = m_tokens.Take(surface) ? 1 : 0;
        }
        break;
    }
    case PWN_LAYOUT_CHANGED:
        LayoutChanged((static_cast<uint32_t>(index) >> 16) & 0xFFFF, index & 0xFFFF);
        break;
    case PWN_DRAG_QUERY:
        notice->result = m_tours->Runner().IsWindowToured(index) || m_playWnd->IsPlaying(index) ? 1 : 0;
        break;
    case PWN_DROP_QUERY:
        // A toured window takes no drop: its tour would replace the channel.
        notice->result = m_tours->Runner().IsWindowToured(index) ? 1 : 0;
        break;
    default:
        break;
    }
    return notice->result;
}

// Stops the display in windows the new layout drops and resumes it in those it adds. Going from 9
// to 4 stops windows 4 to 8; going from 4 to 9 resumes the same ones. Equal counts change nothing.
void CZRTVideoView::LayoutChanged(int oldCount, int newCount) {
    // Later, on the user-interface thread: the play window reports it from within its own change.
    m_worker.Post([this, oldCount, newCount] {
        // Tested inside the posted call, because the view may have begun to close since it was
        // queued.
        if (m_closing || !m_playWnd) return;
        if (newCount < oldCount)
            ApplyInterceptToPlaying(newCount, oldCount, -1, TRUE);
        else if (newCount > oldCount)
            ApplyInterceptToPlaying(oldCount, newCount, -1, FALSE);
    });
}

void CZRTVideoView::ShowContextMenu() {
    const int index = m_lastNotice.index;
    LiveMenuFacts facts;
    facts.cmsVerType = m_cmsVerType;
    facts.fullScreen = m_fullScreen;
    facts.tavChannel = m_positioning->IsTavChannel(index, nullptr);
    facts.talking = m_talk->IsTalkingIn(index);
    // The facts set in the callback are filled in just when the decoder could be borrowed;
    // decoderUsable records whether that happened.
    facts.decoderUsable = WithDecoder(index, [&](IZevoPlayCtrl& decoder, HWND surface) {
        ZVideoInfo info{0, 0, -1};
        // -1 stands for an unknown rate mode, used when the decoder cannot report its video info.
        facts.rateMode = decoder.GetVideoInfo(&info, surface) == kPlayCtrlOk ? info.rateMode : -1;
        facts.playMode = m_playWnd->GetPlayMode(index);
        facts.muted = decoder.GetMute() != 0;
        facts.recording = decoder.IsWndRecording(surface) != 0;
    });
    LiveContextMenu menus;
    BuildLiveContextMenu(menus, facts, [this](const char* section, const char* key) { return Text(section, key); });
    if (m_menuHook) {
        m_menuHook(menus);
        return;
    }
    const QPoint at = QCursor::pos();
    menus.menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), WindowHandle(this));
}

// Acts on the window of the last context notice, so a menu command reaches the window that was
// clicked even if the selection has moved since.
void CZRTVideoView::OnCommand(UINT id) { RunLiveCommand(*this, id, m_lastNotice.index); }

void CZRTVideoView::LocateChannelOf(int index) {
    ZPlayChannelInfo info{};
    std::string text1, text2;
    // Both queries return 0 on success. A window without channel details or texts leaves the panel
    // as it is.
    if (!m_panel || m_playWnd->GetChannelInfo(index, &info) != 0 || m_playWnd->GetWndTexts(index, &text1, &text2) != 0)
        return;
    m_panel->LocateChannel(TextFromField(info.domainId, sizeof(info.domainId)).c_str(),
                           TextFromField(info.domainRoute, sizeof(info.domainRoute)).c_str(),
                           TextFromField(info.channelId, sizeof(info.channelId)).c_str(), Utf8ToWide(text1));
}

void CZRTVideoView::CloseChannelDialogs() {
    // Their window is about to play another channel: each dialog lets go of
    // the old one (a close is a cancel), so nothing of it reaches the new one.
    m_ptz->Cancel();
    ClosePictureDialog();
}

void CZRTVideoView::ClosePictureDialog() { m_picture->Cancel(); }

void CZRTVideoView::SetInterceptShow(int value) {
    // Brought to 0 or 1 first, so that any two non-zero values compare as equal and the number can
    // serve as the stop flag below.
    value = value ? 1 : 0;
    if (value == m_interceptShow) return;
    m_interceptShow = value;
    if (m_config) m_config->SetValue(kSection, "intercept_show", value ? "1" : "0");
    if (m_playWnd) {
        const int zoomed = m_playWnd->GetZoomedCell();
        // Without a zoom, the windows beyond the visible count are switched: with counts of 4 and
        // 36 those are windows 4 to 35. With a zoom, all but the zoomed one are out of sight and
        // are switched.
        if (zoomed < 0)
            ApplyInterceptToPlaying(m_playWnd->GetWindowCount(FALSE), m_playWnd->GetWindowCount(TRUE), -1, value);
        else
            ApplyInterceptToPlaying(0, m_playWnd->GetWindowCount(TRUE), zoomed, value);
    }
    SendHostViewMessage(102, value);
}

void CZRTVideoView::OnRenderWindowEvent(const ZPlayRenderChange& change) {
    // A closed or removed render window ends the talk that ran in it and the
    // 3D layer over it; the decoder's thread reports it, the UI thread acts.
    if (change.action == kRenderStreamClosed || change.action == kRenderRemoved) {
        const HWND window = change.window;
        m_worker.Post([this, window] { EndWindowExtras(window); });
    }
    if (change.action == kRenderAdded || change.action == kRenderRemoved) {
        // Done at once on the reporting thread and not posted, so the token state has changed by
        // the time the decoder's call returns.
        if (change.added)
            m_tokens.GiveBack(change.window);
        else
            m_tokens.Take(change.window);
    }
}

// Callback for the decoders; user must be the view. data and extra change meaning with kind: text
// for a snapshot, a change record for a render change, the new and the old window for a swap, a
// window and text for a recording. Events are ignored once the view is closing, and the answer is
// 1 in each case.
int32_t CZRTVideoView::OnDecoderEvent(int32_t kind, int32_t flag, void* data, void* extra, void* user) {
    auto* view = static_cast<CZRTVideoView*>(user);
    if (!view || view->m_closing) return 1;
    switch (kind) {
    case kPlayEventSnapshot:
        if (flag && data) {
            view->m_media->OnSnapshotWritten(AnsiToWide(static_cast<const char*>(data)));
        }
        break;
    case kPlayEventRenderChange:
        if (data) view->OnRenderWindowEvent(*static_cast<const ZPlayRenderChange*>(data));
        break;
    case kPlayEventDrawn:
        view->m_positioning->Draw(data, static_cast<const RECT*>(extra));
        break;
    case kPlayEventSwapRender: {
        const HWND now = static_cast<HWND>(data), before = static_cast<HWND>(extra);
        // The two handles are copied into the call, as it runs after this callback has returned.
        view->m_worker.Post([view, now, before] { view->OnRenderSwapped(now, before); });
        break;
    }
    case kPlayEventRecordStart:
    case kPlayEventRecordEnd:
        if (flag && extra) {
            view->m_media->OnRecordEvent(static_cast<HWND>(data), kind == kPlayEventRecordStart,
                                         AnsiToWide(static_cast<const char*>(extra)));
        }
        break;
    default:
        break;
    }
    return 1;
}

LRESULT CZRTVideoView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The notice is answered in place, so lParam must point to a live ZPlayWndNotice for the whole
    // call; null is answered with 0.
    if (msg == WM_PLAYWND_NOTICE) return OnPlayWndNotice(wParam, reinterpret_cast<ZPlayWndNotice*>(lParam));
    if (msg == kLayerReportMessage) {
        m_positioning->OnResult(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    if (msg == WM_COMMAND) {
        OnCommand(static_cast<UINT>(LOWORD(wParam)));
        return 0;
    }
    return 0;
}

// Ends the view's parts in dependency order and runs once, whether the destructor or someone else
// calls first.
void CZRTVideoView::Shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    // Set before anything is taken down, so that toasts, decoder events and queued layout changes
    // do nothing from here on.
    m_closing = true;
    m_tours->Stop();
    if (m_fullScreen) qApp->removeEventFilter(this);
    // Before the play window: in full screen the dialogs are its children.
    m_channelDialogs->Drop();
    m_picture->Close();
    // Restore workers play through the panel: they end before it goes (the wait keeps painting).
    m_restore->Shutdown();
    m_alarms->Stop();
    // The panel's plays post to the play window: they end (the panel waits for
    // them) before the play window goes.
    m_panel.reset();
    m_ptz->Close();
    m_positioning->Close();
    m_talk->Close();
    // What decoder threads handed over for the user-interface thread is dropped from here on.
    m_worker.Shutdown();
    if (m_playWnd) {
        m_playWnd->StopAll(TRUE);
        const int total = m_playWnd->GetTotalWindowCount();
        for (int i = 0; i < total; ++i) m_playWnd->DestroySubstituteWnd(i);
        if (m_playWidget) SendMessage(WindowHandle(m_playWidget), WM_CLOSE, 0, 0);
        // A play window that did not go with WM_CLOSE goes with its owner; the
        // object behind it deletes itself on the next turn, which runs here.
        delete m_playWidget.data();
        m_playWnd = nullptr;
        DispatchPending();
    }
    m_mapPreview->Close();
    if (m_toast) {
        m_toast->Release();
        m_toast = nullptr;
    }
    // Comes last because a handshake notice sent while the play window stops can still use the
    // tokens.
    m_tokens.Clear();
}

void CZRTVideoView::EndWindowExtras(HWND window) {
    m_talk->OnWindowGone(window);
    m_positioning->OnWindowGone(window);
}

void CZRTVideoView::OnRenderSwapped(HWND now, HWND before) {
    m_positioning->OnRenderSwapped(now, before);
    m_talk->OnRenderSwapped(now, before);
}

void CZRTVideoView::PostToView(std::function<void()> call) { m_worker.Post(std::move(call)); }

// In full screen the host's frame is hidden and this view with it, so a dialog needs the play
// widget as its parent to be seen.
QWidget* CZRTVideoView::DialogParent() { return m_fullScreen && m_playWidget ? m_playWidget.data() : this; }

// A view of 1000 by 700 with a bar 40 high gives the point (1000, 660), which is then turned into
// screen coordinates.
QPoint CZRTVideoView::BottomRightAboveBar() const {
    return mapToGlobal(QPoint(width(), height() - m_bottomBar.height()));
}

bool CZRTVideoView::GetDigitalZoom(HWND* render, RECT* area) { return m_channelDialogs->GetDigitalZoom(render, area); }

int CZRTVideoView::RunDialog(CZDialog& dialog) {
    // The hook stands in for the modal loop; what it leaves in the dialog's result is returned as
    // if the dialog had been run.
    if (m_dialogHook) {
        m_dialogHook(dialog);
        return dialog.result();
    }
    return dialog.DoModal();
}

// A counter and not a flag, so nested runs keep Esc released until the outermost one ends. The
// view may be deleted while run() is under way; the QPointer then turns null and the counter is
// left alone.
void CZRTVideoView::RunWithoutEscHotKey(const std::function<void()>& run) {
    QPointer<CZRTVideoView> self(this);
    ++m_escReleased;
    run();
    if (self) --m_escReleased;
}

void CZRTVideoView::OpenLocalSettings() {
    // Declared before the sheet, which uses it; locals go in reverse order, so the sheet is
    // destroyed first.
    CViewSettingsOwner owner(*this);
    LocalSettingsPlaces places;
    places.program = AutostartProgram(GetExeDirectory());
    places.autostart = DefaultAutostartPath();
    places.soundFolder = GetModuleDirectory() + "tav/sound/";
    CWatchedWindow<CRTPropertySheet> sheet(owner, places, this);
    RunDialog(*sheet);
}
