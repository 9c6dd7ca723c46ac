/*
 * Builds the playback view and ties its parts together: play window, search and record panels,
 * device tree, buttons and session registry. The constructor loads language, configuration and
 * pictures, OnCreate makes the child windows, and InitSession hands the login's session to the
 * panels. CurrentLayout computes the geometry that painting, clicks and both layout passes share,
 * so they agree on where things are. Playback, menu and media calls are forwarded to
 * CHisPlayControl and CHisMedia, which return to this thread through PostToView. Shutdown takes it
 * all down in a fixed order, because sessions, windows and decoder adapters depend on one another.
 */
#include "plugins/hisvideo/view/CHisView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProcess>

#include <filesystem>
#include <iterator>

#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CWatchedWindow.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "language/IZLanguage.h"
#include "language/TextTemplate.h"
#include "messagewnd/IZMessageWnd.h"
#include "nodetree/IZNodeTree.h"
#include "palette/Palette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/IZClientTable.h"
#include "plugins/hisvideo/dialogs/CHisLogDlg.h"
#include "plugins/hisvideo/dialogs/IHisRecordList.h"
#include "plugins/hisvideo/engine/CRecordPlay.h"
#include "plugins/hisvideo/models/DownloadSettingsFile.h"
#include "plugins/hisvideo/pages/CHisConfigSheet.h"
#include "plugins/hisvideo/view/CHisMedia.h"
#include "plugins/hisvideo/view/CHisPlayControl.h"
#include "plugins/hisvideo/view/CMsgboxDlg.h"
#include "plugins/hisvideo/view/CVideoZoomDlg.h"
#include "plugins/hisvideo/view/PlayWndCells.h"
#include "plugins/kit/PlayWndLibrary.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"

namespace {

// In the order of the layout commands: entry i belongs to kLayoutOneButton + i.
// SetLayoutButtonPictures builds the file names from these stems.
constexpr const char* kLayoutPictures[kHisLayoutButtonCount] = {"R1", "R4", "R6", "R9"};

// The cells' tool buttons: command, tip code, x, y, pictures (normal, hot), alignment.
struct ToolButtonLook {
    UINT command;
    UINT tip;
    int x;
    int y;
    const char* normal;
    const char* hot;
    int align;
};
// Buttons are added in this order and their pictures stored in pairs alongside. The tip codes must
// agree with kTipKeys in CHisPlayControl.cpp, where 1507 is entry 4, `sound`; 1502 has its own
// case there, as its text depends on the session.
constexpr ToolButtonLook kToolButtons[] = {
    {kToolPlay, 1502, 16, -5, "cu_his_play.jpg", "cu_his_sel_play.jpg", 0},
    {kToolStop, 1504, 0, -5, "cu_his_stop.jpg", "cu_his_sel_stop.jpg", 0},
    {kToolSlow, 1506, -5, -5, "cu_his_slow.jpg", "cu_his_sel_slow.jpg", 1},
    {kToolFast, 1505, 5, -5, "cu_his_fast.jpg", "cu_his_sel_fast.jpg", 2},
    {kToolSound, 1507, 60, -5, "cu_his_sound.jpg", "cu_his_sel_sound.jpg", 3},
    {kToolSnapshot, 1508, 39, -5, "cu_his_photo.jpg", "cu_his_sel_photo.jpg", 3},
};
static_assert(2 * std::size(kToolButtons) == kHisToolPictureCount, "two pictures per tool button");

std::string History(const char* name) { return std::string("history\\") + name; }
std::string Realtime(const char* name) { return std::string("realtime\\") + name; }

}  // namespace

// Both parts receive the view before this body has run, so their constructors must do no more than
// keep the reference. They have to exist before LoadPictures, which calls into m_play. An empty
// plug-in folder falls back to the module's own directory.
CHisView::CHisView(CToolTipCtrl* tooltips, QWidget* parent, HisPlayWndFactory playWnd, const std::string& pluginFolder)
    : QWidget(parent),
      m_tooltips(tooltips),
      m_playWndFactory(std::move(playWnd)),
      m_pluginFolder(pluginFolder.empty() ? GetModuleDirectory() : pluginFolder),
      m_media(std::make_unique<CHisMedia>(*this)),
      m_play(std::make_unique<CHisPlayControl>(*this)) {
    // A caller can supply its own play window; without one it comes from the library.
    if (!m_playWndFactory) m_playWndFactory = CreatePlayWndFromLibrary;
    SetDlgCtrlID(this, kHisViewControlId);
    setObjectName(QStringLiteral("ZevoHisVideo"));
    // Without tracking, Qt sends moves only while a button is held, and the bar buttons would not
    // light up under the pointer.
    setMouseTracking(true);
    m_language = ZevoCreateLanguage();
    m_parser = ZevoCreateParser();
    if (m_parser) {
        m_config = m_parser->GetConfig();
        if (m_config) m_config->Load("cu_config.xml");
    }
    m_recordPlay = std::make_unique<CRecordPlay>(m_pluginFolder, RecordPlayTexts::FromLanguage(m_language));
    LoadPictures();
    m_toast = ZCreateMessageWnd(nullptr);
}

// Shutdown may have run already and then returns at once. The language, parser and configuration
// are released after it, since the panels and sessions it ends may still use them; the
// configuration goes before the parser it came from.
CHisView::~CHisView() {
    Shutdown();
    if (m_config) m_config->Release();
    if (m_parser) m_parser->Release();
    if (m_language) m_language->Release();
}

// An empty string when there is no language object, so callers can show the result without a test.
std::wstring CHisView::Text(const char* section, const char* key) {
    return m_language ? m_language->GetText(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str()) : std::wstring();
}

// A missing configuration or key reads as 0, the same as a stored 0.
int CHisView::Setting(const char* section, const char* key) {
    const char* value = m_config ? m_config->GetValue(section, key) : nullptr;
    return value ? StrToInt(value) : 0;
}

std::string CHisView::SessionId() const { return m_sessionId; }

void CHisView::LoadPictures() {
    LoadSkinImage(Realtime("cu_bottom_bar.jpg"), m_bar);
    LoadSkinImage(Realtime("cu_palytool_bk.jpg"), m_toolStrip);
    LoadSkinImage(Realtime("cu_splite_right.jpg"), m_splitterRight);
    LoadSkinImage(Realtime("cu_splite_right_left.jpg"), m_splitterLeft);
    LoadSkinImagePremultiplied(History("cu_wnd_change.png"), m_change.normal);
    LoadSkinImagePremultiplied(History("cu_wnd_sel_change.png"), m_change.hot);
    LoadSkinImagePremultiplied(History("cu_wnd_extend.png"), m_extend.normal);
    LoadSkinImagePremultiplied(History("cu_wnd_sel_extend.png"), m_extend.hot);
    LoadSkinImagePremultiplied(History("cu_wnd_shrink.png"), m_shrink.normal);
    LoadSkinImagePremultiplied(History("cu_wnd_sel_shrink.png"), m_shrink.hot);
    // State -1 takes a bar button out of painting and hovering; 0 draws the normal picture and 1
    // the hot one. Extend and shrink share one place on the bar, so at most one of them may be
    // active.
    m_shrink.state = -1;
    m_play->LoadPictures();
}

// Works once; later calls return at the guard. m_created also opens LayoutChildren and
// LayoutPanels, so a resize during creation already gets through, which is why those methods test
// the parts they move.
void CHisView::OnCreate() {
    if (m_created) return;
    m_created = true;
    m_play->LoadTexts();
    m_media->LoadTexts();
    m_cmsVerType = Setting("culogin", "cmsVerType");

    CreatePlayWnd();
    LoadDownloadSettings(m_config, m_pluginFolder, m_downloads);
    // The limit reaches the registry before the panels exist from which a download could be asked
    // for.
    if (m_recordPlay) m_recordPlay->SetDownloadLimit(m_downloads.maxDownloads);
    CreatePanels();
    CreateButtons();

    // Tells SelectLayout that this first choice is not the operator's, so it does not touch the
    // list panel.
    m_initialising = true;
    // Nine is the window count of the largest layout.
    if (m_playWnd) m_playWnd->ReserveWindows(9);
    // Must be read before SelectLayout, which takes its notify flag from it. Any non-zero setting
    // becomes 1, the value InterceptWindows passes on as `stop`.
    m_interceptShow = Setting("realtime", "intercept_show") != 0 ? 1 : 0;
    SelectLayout(kLayoutOneButton);
    m_initialising = false;
    m_loginLang = Setting("culogin", "login_lang");
    LayoutChildren();
}

// When the factory or Create fails, m_playWnd stays null and the view goes on without playback;
// the other methods test for that.
void CHisView::CreatePlayWnd() {
    m_playWnd = m_playWndFactory ? m_playWndFactory() : nullptr;
    if (!m_playWnd) return;
    const RECT empty{0, 0, 0, 0};
    if (m_playWnd->Create(WindowHandle(this), &empty, kHisPlayWndControlId) != 0) {
        m_playWnd = nullptr;
        return;
    }
    m_playWidget = m_playWnd->GetWnd();
    // Notices come back to this view as WM_PLAYWND_NOTICE and are answered in WindowProc.
    m_playWnd->SetNotifyWnd(WindowHandle(this));
    m_playWnd->SetNotifyMsg(WM_PLAYWND_NOTICE);
    m_playWnd->SetToolStripImage(&m_toolStrip);
    m_playWnd->ShowToolStrip(TRUE);
    m_playWnd->ShowStatusStrip(FALSE);
    m_playWnd->SetGroupFrameColor(0);
    m_playWnd->SetVideoBackColor(Palette::kLiveVideoBack);
    m_playWnd->SetSelectFrameColor(Palette::kLiveSelection);
    m_playWnd->SetPromptTextColor(Palette::kLivePromptText);
    AddToolButtons();
    // The registry reaches the windows through these cells. The view owns them, so they must
    // outlive the registry's use of them, and Shutdown makes them forget the play window once it
    // is gone.
    m_cells = std::make_unique<PlayWndCells>(m_playWnd);
    if (m_recordPlay) m_recordPlay->SetCells(m_cells.get());
    if (m_playWidget) {
        // Placed under its siblings, so that the panels and buttons stay in front where they
        // overlap.
        m_playWidget->lower();
        m_playWidget->show();
    }
}

// The pictures are loaded into members, not locals, because the play window is given the addresses
// of some of them.
void CHisView::AddToolButtons() {
    // Channel, thumb, hot thumb and the channel's cached part.
    const char* slider[kHisSliderPictureCount] = {"slider_bk.jpg", "cu_his_slider.jpg", "cu_his_sel_slider.jpg",
                                                  "slider_cache_bar.jpg"};
    for (int i = 0; i < kHisSliderPictureCount; ++i) LoadSkinImage(History(slider[i]), m_sliderPictures[i]);
    m_playWnd->SetToolStripSlider(kSliderReleased, kTipSlider, 220, 8, m_sliderPictures[0], m_sliderPictures[1],
                                  &m_sliderPictures[2], &m_sliderPictures[3]);
    m_playWnd->SetSliderName(Text("history", "play_position").c_str());
    // Walks the array two pictures at a time: the first button takes entries 0 and 1, the sixth
    // entries 10 and 11. The static_assert above keeps the walk inside the array when a button is
    // added.
    QImage* pictures = m_toolPictures;
    for (const ToolButtonLook& look : kToolButtons) {
        QImage& normal = *pictures++;
        QImage& hot = *pictures++;
        LoadSkinImage(History(look.normal), normal);
        LoadSkinImage(History(look.hot), hot);
        // The stop button stands right of the play button, by its own width.
        const int x = look.command == kToolStop ? normal.width() + 26 : look.x;
        m_playWnd->AddToolButton(look.command, look.tip, x, look.y, normal, &hot, look.align);
    }
}

// The order follows the constructors: the search panel needs the record list, and the tree popup
// needs the search panel. m_listPanel and m_recordList are the same object, once as a widget and
// once through its interface.
void CHisView::CreatePanels() {
    auto* recordList = new CHisLogDlg(this, this);
    recordList->setObjectName(QStringLiteral("HisRecordListPanel"));
    recordList->show();
    m_listPanel = recordList;
    m_recordList = recordList;
    m_searchPanel = new CVideoDevDlg(*this, this, recordList);
    m_searchPanel->setObjectName(QStringLiteral("HisSearchPanel"));
    m_searchPanel->show();
    m_treePopup = new CDevTreeDlg(*this, this, m_searchPanel);
    m_treePopup->setObjectName(QStringLiteral("HisDeviceTreePopup"));
    m_treePopup->resize(220, 400);
    // Kept because ShowDeviceTreePopup resizes the popup for each showing and places it by this
    // width.
    m_treeWidth = m_treePopup->width();
    m_treePopup->hide();
}

// Layout buttons get consecutive ids, which lets Button and OnCommand turn an id into an index by
// subtraction.
void CHisView::CreateButtons() {
    m_splitter = std::make_unique<CImgButton>(12, this);
    SetDlgCtrlID(m_splitter.get(), kSplitterButton);
    m_splitter->SetImages(Realtime("cu_splite_right.jpg").c_str(), Realtime("cu_splite_right.jpg").c_str());
    m_splitter->setAccessibleName(QString::fromStdWString(Text("history", "search_toggle")));
    m_splitter->show();
    for (int i = 0; i < kHisLayoutButtonCount; ++i) {
        auto button = std::make_unique<CImgButton>(12, this);
        SetDlgCtrlID(button.get(), kLayoutOneButton + i);
        // A layout button shows only its picture: named after its window count.
        const int count[kHisLayoutButtonCount] = {1, 4, 6, 9};
        button->setAccessibleName(
            QString::fromStdWString(FillTemplate(Text("realtime", "layout_windows"), {}, {count[i]})));
        button->show();
        m_layoutButtons[i] = std::move(button);
    }
    // An index of -1 shows none as pressed. This has to follow the loop, because the method uses
    // the buttons without testing them.
    SetLayoutButtonPictures(-1);
    m_localPlay = std::make_unique<CImgButton>(12, this);
    SetDlgCtrlID(m_localPlay.get(), kLocalPlayButton);
    m_localPlay->SetImages(History("cu_local_play.jpg").c_str(), History("cu_sel_local_play.jpg").c_str());
    m_localPlay->SetToolTip(m_tooltips, Text("history", "player").c_str());
    m_localPlay->show();
    m_localSettings = std::make_unique<CImgButton>(12, this);
    SetDlgCtrlID(m_localSettings.get(), kLocalSettingsButton);
    m_localSettings->SetImages(Realtime("cu_local_cfg.jpg").c_str(), Realtime("cu_sel_local_cfg.jpg").c_str());
    m_localSettings->SetToolTip(m_tooltips, Text("history", "play_cfg").c_str());
    m_localSettings->show();
}

// With `pressed` 1 the second button gets cu_press_R4.jpg and the others their plain picture, such
// as cu_R1.jpg. The hot picture, cu_sel_R4.jpg here, is the same in both cases.
void CHisView::SetLayoutButtonPictures(int pressed) {
    for (int i = 0; i < kHisLayoutButtonCount; ++i) {
        const std::string name = kLayoutPictures[i];
        const std::string normal = i == pressed ? "cu_press_" + name : "cu_" + name;
        const std::string hot = "cu_sel_" + name;
        m_layoutButtons[i]->SetImages(Realtime((normal + ".jpg").c_str()).c_str(),
                                      Realtime((hot + ".jpg").c_str()).c_str());
    }
}

// Null for an unknown id, and for the view's own buttons before CreateButtons has made them.
CImgButton* CHisView::Button(UINT id) const {
    if (id == kSplitterButton) return m_splitter.get();
    if (id == kLocalPlayButton) return m_localPlay.get();
    if (id == kLocalSettingsButton) return m_localSettings.get();
    if (id >= kLayoutOneButton && id < kLayoutOneButton + kHisLayoutButtonCount)
        return m_layoutButtons[id - kLayoutOneButton].get();
    return nullptr;
}

int CHisView::BarButtonState(int which) const {
    return which == 0 ? m_change.state : which == 1 ? m_extend.state : m_shrink.state;
}

// isHidden reports an explicit hide, so a panel the operator left open counts as shown even while
// the whole view is invisible; isVisible would say no.
bool CHisView::IsSearchShown() const { return m_searchPanel && !m_searchPanel->isHidden(); }

// Collects the present sizes and states and leaves the arithmetic to ComputeHisViewLayout. Nothing
// is cached, so a caller that changes m_list or the search panel's visibility must do so before
// calling.
HisViewLayout CHisView::CurrentLayout() const {
    HisViewMetrics metrics;
    metrics.client = size();
    metrics.barHeight = m_bar.height();
    metrics.splitter = m_splitterRight.size();
    // A panel that does not exist yet counts as shown here, unlike in IsSearchShown.
    metrics.searchShown = !m_searchPanel || !m_searchPanel->isHidden();
    metrics.list = m_list;
    for (int i = 0; i < kHisLayoutButtonCount; ++i)
        metrics.layoutButtons[i] = m_layoutButtons[i] ? m_layoutButtons[i]->size() : QSize();
    if (m_localPlay) metrics.localPlay = m_localPlay->size();
    if (m_localSettings) metrics.localSettings = m_localSettings->size();
    metrics.extend = m_extend.normal.size();
    metrics.change = m_change.normal.size();
    return ComputeHisViewLayout(metrics);
}

// The full pass, for a new size or a toggled search panel. It also stores the bar buttons'
// rectangles, which painting and hovering read later.
void CHisView::LayoutChildren() {
    if (!m_created) return;
    const HisViewLayout layout = CurrentLayout();
    if (m_playWidget) m_playWidget->setGeometry(layout.playWnd);
    if (m_searchPanel) m_searchPanel->setGeometry(layout.search);
    if (m_listPanel) {
        m_listPanel->setGeometry(layout.list);
        // Hidden, the panel has no height: assistive tools must not find it either.
        m_listPanel->setVisible(!layout.list.isEmpty());
        m_listPanel->raise();
    }
    if (m_splitter) m_splitter->setGeometry(layout.splitter);
    for (int i = 0; i < kHisLayoutButtonCount; ++i)
        if (m_layoutButtons[i]) m_layoutButtons[i]->setGeometry(layout.layoutButtons[i]);
    if (m_localPlay) m_localPlay->setGeometry(layout.localPlay);
    if (m_localSettings) m_localSettings->setGeometry(layout.localSettings);
    m_change.rect = layout.change;
    // Extend and shrink take turns in this one rectangle.
    m_extend.rect = m_shrink.rect = layout.toggle;
    update(layout.bar);
}

// The short pass for a change of the list's state: it moves just the play window and the list
// panel.
void CHisView::LayoutPanels() {
    if (!m_created) return;
    const HisViewLayout layout = CurrentLayout();
    if (m_playWidget) m_playWidget->setGeometry(layout.playWnd);
    if (m_listPanel) {
        m_listPanel->setGeometry(layout.list);
        // Hidden, the panel has no height: assistive tools must not find it either.
        m_listPanel->setVisible(!layout.list.isEmpty());
        m_listPanel->raise();
        m_listPanel->update();
    }
}

void CHisView::resizeEvent(QResizeEvent*) { LayoutChildren(); }

void CHisView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The bar covers the bottom edge line wherever it is drawn.
    PaintTabViewFrame(painter, size(), m_bar, ToQColor(Palette::kViewEdge), 3, m_bar.isNull() ? 3 : 0);
    painter.fillRect(CurrentLayout().splitterStrip, ToQColor(Palette::kViewEdge));
    // A button with a negative state is absent from the bar, not merely drawn differently.
    for (const BarButton* button : {&m_change, &m_extend, &m_shrink}) {
        if (button->state < 0) continue;
        painter.drawImage(button->rect.topLeft(), button->state == 1 ? button->hot : button->normal);
    }
}

void CHisView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Repaints only when the pointer enters or leaves a button, not on each move.
    auto follow = [&](BarButton& button) {
        if (button.state < 0) return;
        const int state = button.rect.contains(at) ? 1 : 0;
        if (state == button.state) return;
        button.state = state;
        update(button.rect);
    };
    follow(m_change);
    // Picks the one that can be active. With a maximised list this is m_shrink, whose state is
    // then -1, so nothing is followed.
    follow(m_list == ListPanelState::kHidden ? m_extend : m_shrink);
}

void CHisView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ClickBarButton(event->position().toPoint());
}

// For changes that do not come from a click on the bar. A button that stays active keeps its hover
// state, and one that newly appears starts as normal until the pointer moves.
void CHisView::SetListState(ListPanelState state) {
    m_list = state;
    m_extend.state = state == ListPanelState::kHidden ? (m_extend.state == 1 ? 1 : 0) : -1;
    m_shrink.state = state == ListPanelState::kBottom ? (m_shrink.state == 1 ? 1 : 0) : -1;
}

// Two controls drive three states. The toggle switches between hidden and bottom and has no effect
// while the list is maximised; the change button maximises from either of those and goes from
// maximised to hidden. So leaving the maximised list does not return to bottom, even if the list
// came from there.
void CHisView::ClickBarButton(const QPoint& point) {
    const HisViewLayout layout = CurrentLayout();
    // Hit testing uses a layout computed before the state changes, the one the operator was
    // looking at.
    if (layout.toggle.contains(point) && m_list != ListPanelState::kMaximised) {
        if (m_list == ListPanelState::kHidden) {
            m_list = ListPanelState::kBottom;
            m_shrink.state = 1;
            m_extend.state = -1;
        } else {
            m_list = ListPanelState::kHidden;
            m_extend.state = 1;
            m_shrink.state = -1;
        }
    } else if (layout.change.contains(point)) {
        if (m_list == ListPanelState::kMaximised) {
            m_list = ListPanelState::kHidden;
            m_extend.state = 1;
        } else {
            m_list = ListPanelState::kMaximised;
            m_extend.state = -1;
        }
        m_shrink.state = -1;
    } else {
        return;
    }
    update(layout.toggle);
    update(layout.change);
    LayoutPanels();
}

// Leaves a list at the bottom alone; MaximiseHiddenList is the counterpart, and acts just on a
// hidden one.
void CHisView::HideMaximisedList() {
    if (m_list != ListPanelState::kMaximised) return;
    SetListState(ListPanelState::kHidden);
    update(CurrentLayout().bar);
    LayoutPanels();
}

void CHisView::MaximiseHiddenList() {
    if (m_list != ListPanelState::kHidden) return;
    SetListState(ListPanelState::kMaximised);
    update(CurrentLayout().bar);
    LayoutPanels();
}

// Commands outside the four layouts are ignored. The pictures and m_pressedLayout change only when
// the play window accepts the split, so the pressed button matches what is on screen.
void CHisView::SelectLayout(UINT command) {
    const int index = static_cast<int>(command) - static_cast<int>(kLayoutOneButton);
    if (index < 0 || index >= kHisLayoutButtonCount) return;
    // The notice about the new layout serves the intercepted cells, and its handler does not test
    // m_interceptShow, so it is asked for just while intercepting is on.
    const BOOL notify = m_interceptShow ? TRUE : FALSE;
    // Choosing the current layout again splits nothing, yet still goes on to the last line, which
    // brings the windows back from behind a maximised list.
    if (index != m_pressedLayout && m_playWnd) {
        // Rows and columns of 1, 4 and 9 windows; six windows are the special split.
        const int sides[kHisLayoutButtonCount] = {1, 2, 0, 3};
        // Sides of 2 give 2 by 2, four windows, and 3 gives nine. The 0 stands for the six-window
        // split, which is not a square grid.
        const int refused = sides[index] == 0 ? m_playWnd->SetSpecialSplit(1, notify)
                                              : m_playWnd->SetSplit(sides[index], sides[index], notify);
        if (refused == 0) {
            SetLayoutButtonPictures(index);
            m_pressedLayout = index;
        }
    }
    if (!m_initialising && m_list == ListPanelState::kMaximised) HideMaximisedList();
}

// Visibility is changed before LayoutChildren, because CurrentLayout reads it to decide how much
// width the play window gets.
void CHisView::ToggleSearchPanel() {
    if (!m_searchPanel) return;
    const bool show = m_searchPanel->isHidden();
    m_searchPanel->setVisible(show);
    const std::string picture = Realtime(show ? "cu_splite_right.jpg" : "cu_splite_right_left.jpg");
    m_splitter->SetImages(picture.c_str(), picture.c_str());
    LayoutChildren();
}

// The popup is positioned in screen coordinates, so the point is mapped to global. Its right edge
// meets the left edge of the search panel: in a view 1000 wide with a tree of 220, it starts at
// 780 less the search panel's width. Its height follows the play window.
void CHisView::ShowDeviceTreePopup(bool show) {
    if (!m_treePopup) return;
    if (!show) {
        m_treePopup->hide();
        return;
    }
    const int height = m_playWidget ? m_playWidget->height() : this->height();
    m_treePopup->resize(m_treeWidth, height);
    m_treePopup->move(mapToGlobal(QPoint(width() - kSearchPanelWidth - m_treeWidth, 3)));
    m_treePopup->show();
    m_treePopup->activateWindow();
}

void CHisView::StartLocalPlayer() {
    // The player's path is the program itself, never a command line a shell
    // would split; it runs in the plug-in's folder, without arguments.
    const QString program = QString::fromStdString(LocalPlayerPath());
    // A detached start does not wait for the player to end; the message appears only when the
    // program could not be started.
    if (QProcess::startDetached(program, QStringList(), QString::fromStdString(m_pluginFolder))) return;
    ShowMessageBox(this, Text("history", "player_missing"), Text("public", "p_prompt"), 0x40);
}

void CHisView::OpenSettingsSheet() {
    const std::wstring caption = Text("history", "play_cfg");
    CWatchedWindow<CHisConfigSheet> sheet(caption, caption, *this, m_pluginFolder, this);
    sheet->DoModal();
}

// Runs after OnCreate, as the panels it addresses must exist; missing ones are skipped. Null
// strings are turned into empty ones, and the view keeps its own copies of the session id and
// rights. The rights are the semicolon list that CheckRight searches.
void CHisView::InitSession(IZevoCommand* command, const char* sessionId, const char* rootAreaId,
                           const char* rootAreaName, const char* rights) {
    m_rights = TextOrEmpty(rights);
    m_command = command;
    m_sessionId = TextOrEmpty(sessionId);
    if (m_recordList) m_recordList->SetSession(command, m_sessionId);
    if (m_searchPanel) m_searchPanel->SetSession(command, m_sessionId.c_str());
    IZNodeTree* tree = m_treePopup ? m_treePopup->Tree() : nullptr;
    if (tree) {
        tree->SetShowOptions(1, 1);
        tree->Init(command, m_sessionId.c_str(), TextOrEmpty(rootAreaId).c_str(), TextOrEmpty(rootAreaName).c_str());
    }
    m_initialised = true;
}

// Just the tree is emptied; sessions that are playing and the stored command are not touched here.
int CHisView::OnLinkLost() {
    m_initialised = false;
    // Without the CMS the tree shows nothing, as the live tree does; the next login fills it again.
    IZNodeTree* tree = m_treePopup ? m_treePopup->Tree() : nullptr;
    return tree ? tree->Clear() : 0;
}

// `value` is 0 for hiding, a system command for minimise or restore, or another non-zero value for
// showing. Cells stop showing for 0 and minimise and resume for the rest.
int CHisView::OnTableShow(intptr_t value) {
    if (m_interceptShow && m_playWnd) {
        const int hidden = (value == 0 || value == kSysCommandMinimise) ? 1 : 0;
        // With a zoomed cell, that one alone is switched. The double click that zoomed it has
        // already stopped the others, and they must not resume behind it.
        const int zoomed = m_playWnd->GetZoomedCell();
        if (zoomed >= 0)
            m_play->InterceptWindows(zoomed, zoomed + 1, -1, hidden);
        else
            m_play->InterceptWindows(0, m_playWnd->GetWindowCount(FALSE), -1, hidden);
    }
    if (m_treePopup) m_treePopup->hide();
    // Minimise and restore end here, so the zoom window follows only a real change of tab.
    if (value == kSysCommandMinimise || value == kSysCommandRestore) return 0;
    // A zoom window the operator closed stays closed.
    m_media->ShowZoomWindow(value != 0);
    return 0;
}

void CHisView::OnTableEnable(intptr_t value) {
    if (m_treePopup) m_treePopup->setEnabled(value != 0);
    m_media->EnableZoomWindow(value != 0);
}

// Applies the new setting at once to the windows not on screen, which are the ones it concerns.
// With 4 of 9 windows in the layout that is windows 4 to 8; with a zoomed cell it is all the
// others. `value` goes on as the stop flag, so it should be 0 or 1.
void CHisView::SetInterceptShow(int value) {
    if (value == m_interceptShow) return;
    m_interceptShow = value;
    if (!m_playWnd) return;
    const int zoomed = m_playWnd->GetZoomedCell();
    if (zoomed >= 0)
        m_play->InterceptWindows(0, m_playWnd->GetWindowCount(TRUE), zoomed, value);
    else
        m_play->InterceptWindows(m_playWnd->GetWindowCount(FALSE), m_playWnd->GetWindowCount(TRUE), -1, value);
}

// A hook takes the place of the dialog and supplies the answer. Without an owner the view itself
// is used.
int CHisView::ShowMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    if (m_messageBoxHook) return m_messageBoxHook(text, caption, type);
    CWatchedWindow<CMsgboxDlg> box(owner ? owner : this);
    box->SetButtonTexts(QString::fromStdWString(Text("public", "p_OK")),
                        QString::fromStdWString(Text("public", "p_cancel")));
    box->SetMessage(QString::fromStdWString(text), QString::fromStdWString(caption), static_cast<int>(type));
    return box->DoModal();
}

void CHisView::TakeSnapshot(int index) { m_media->TakeSnapshot(index); }
// The clip and zoom commands come from the context menu, so they use the cell it was opened on,
// not the selected one.
void CHisView::StartClip() { m_media->StartClip(m_play->ContextNotice().index); }
void CHisView::ShowZoom() { m_media->ShowZoom(m_play->ContextNotice().index); }
void CHisView::ReleaseZoomOf(int index) { m_media->ReleaseZoomOf(index); }
CVideoZoomDlg* CHisView::ZoomDialog() const { return m_media->ZoomDialog(); }

// Session threads call this too, through OnSessionNotice, so it must not touch anything but the
// queue.
void CHisView::PostToView(std::function<void()> call) { m_worker.Post(std::move(call)); }

IFileCodec* CHisView::Session(int index) { return m_play->Session(index); }

LRESULT CHisView::OnPlayWndNotice(ZPlayWndNotice* notice) { return m_play->OnPlayWndNotice(notice); }

// Layout ids are tested as a range first, then the view's own buttons. What remains belongs to the
// context menu and goes to CHisPlayControl.
void CHisView::OnCommand(UINT id) {
    if (id >= kLayoutOneButton && id < kLayoutOneButton + kHisLayoutButtonCount) {
        SelectLayout(id);
        return;
    }
    switch (id) {
    case kSplitterButton:
        ToggleSearchPanel();
        break;
    case kLocalPlayButton:
        StartLocalPlayer();
        break;
    case kLocalSettingsButton:
        OpenSettingsSheet();
        break;
    default:
        m_play->OnCommand(id);
        break;
    }
}

int CHisView::StartPlay(const char* key, int windowIndex, const ZPlayChannelInfo& channel, int recordIndex) {
    return m_play->StartPlay(key, windowIndex, channel, recordIndex);
}

int CHisView::StartDownload(const std::wstring& path, const ZPlayChannelInfo& channel) {
    return m_play->StartDownload(path, channel);
}

void CHisView::CloseCodecAsync(int kind, int index, const std::wstring& text) {
    m_play->CloseCodecAsync(kind, index, text);
}

void CHisView::CloseCodec(int kind, int index, const std::wstring& text) { m_play->CloseCodec(kind, index, text); }

// Called on a session's thread, with `user` being the view that StartPlay or StartDownload
// registered. The view must therefore live until its sessions have stopped, which Shutdown sees
// to.
void CHisView::CodecEventProc(HWND owner, int mode, int kind, int value, void* data, void* user) {
    if (auto* view = static_cast<CHisView*>(user)) view->m_play->OnSessionNotice(owner, mode, kind, value, data);
}

const ZPlayWndNotice& CHisView::ContextNotice() const { return m_play->ContextNotice(); }
uint16_t CHisView::NextDownloadId() const { return m_play->NextDownloadId(); }
void CHisView::SetNextDownloadId(uint16_t id) { m_play->SetNextDownloadId(id); }
void CHisView::SetContextMenuHook(std::function<void(HisContextMenu&)> hook) {
    m_play->SetContextMenuHook(std::move(hook));
}

// Not a silent test: a missing right also tells the operator, and the call returns after the
// message is dismissed. Call it when an action is tried, not to decide what to show.
int CHisView::CheckRight(const char* right) {
    if (IsInSemicolonList(m_rights, right)) return 1;
    ShowMessageBox(this, Text("public", "p_right_control"), Text("public", "p_prompt"), MB_ICONEXCLAMATION);
    return 0;
}

void CHisView::ShowToast(const std::wstring& title, const std::wstring& text, int kind, const std::wstring& extra) {
    if (m_closing || !m_toast) return;
    m_toast->Show(1);
    m_toast->SetColors(0, Palette::kToastFace, 0);
    m_toast->SetMessage(title.c_str(), text.c_str(), kind, extra.c_str());
}

// The notice's pointer is used during this call only, and the return value is the play window's
// answer. For WM_COMMAND the id is in the low word of wParam.
LRESULT CHisView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PLAYWND_NOTICE) return OnPlayWndNotice(reinterpret_cast<ZPlayWndNotice*>(lParam));
    if (msg == WM_COMMAND) {
        OnCommand(static_cast<UINT>(LOWORD(wParam)));
        return 0;
    }
    return 0;
}

// m_shutDown makes a second call harmless, the destructor's included. m_closing goes up before
// anything is stopped, so notices raised by the stopping itself are dropped in CHisPlayControl and
// no toast appears.
void CHisView::Shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    m_closing = true;
    // The zoom window lets go of its session's decoder first.
    m_media->CloseZoom();
    // Sessions stop while their windows exist; the windows go while the
    // decoder adapters are loaded (Qt still calls into them while they close);
    // then the registry unloads the adapters.
    if (m_recordPlay && m_playWnd) {
        // TRUE counts the windows outside the current layout as well; a session may still run in
        // one of them after a change to fewer windows.
        const int all = m_playWnd->GetWindowCount(TRUE);
        for (int i = 0; i < all; ++i)
            if (m_recordPlay->GetSession(i)) m_recordPlay->StopPlay(i, std::string());
    }
    if (m_playWnd) {
        m_playWnd->StopAll(TRUE);
        if (m_playWidget) SendMessage(WindowHandle(m_playWidget), WM_CLOSE, 0, 0);
        delete m_playWidget.data();
        m_playWnd = nullptr;
        // The registry still holds these cells until it is reset below, so they must drop their
        // pointer to the deleted play window.
        if (m_cells) m_cells->Forget();
        // Lets messages still queued for the closed windows run now, while the decoder adapters
        // are loaded.
        DispatchPending();
    }
    if (m_recordPlay) {
        // Stops every session and empties the plug-in's cache folder, the
        // reservation markers of unfinished downloads with it. The operator's
        // download folder is left alone.
        m_recordPlay->Shutdown();
        m_recordPlay.reset();
    }
    delete m_listPanel.data();
    delete m_searchPanel.data();
    delete m_treePopup.data();
    // This plain pointer led to the list panel just deleted. CHisPlayControl tests it before use,
    // so null turns late updates into no-ops.
    m_recordList = nullptr;
    if (m_toast) {
        m_toast->Release();
        m_toast = nullptr;
    }
    // Posted calls hold raw pointers to the view's parts, so the queue is shut down before the
    // destructor lets those parts go.
    m_worker.Shutdown();
}
