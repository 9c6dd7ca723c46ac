/*
 * Ties the display pane, the configuration pane and the bottom bar together and switches the
 * display between the wall and one of its screens. Child panels reach each other through this
 * view: a selected screen is entered with EnterSelectedScreen, which refreshes its state, swaps
 * the panel, and sets the title and the mode bar, and BackToWall undoes this. Changes to a
 * screen's cells or division reach the panel only when that screen is the one shown. InitSession
 * must come before the camera tree and the CMS client can work, and Shutdown also runs from the
 * destructor.
 */
#include "plugins/tvwall/view/CTVWallView.h"
#include "controls/CMessageBoxDlg.h"
#include "controls/CWatchedWindow.h"
#include "plugins/tvwall/view/WallWidgets.h"

#include <QPainter>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "language/IZLanguage.h"
#include "nodetree/IZNodeTree.h"
#include "palette/WallPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitCursor.h"
#include "plugins/tvwall/dialogs/CMKeyboardCfgDlg.h"
#include "plugins/tvwall/dialogs/CWallKeyboard.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/ChannelDrop.h"
#include "plugins/tvwall/models/WallGeometry.h"
#include "plugins/tvwall/models/WallTexts.h"
#include "plugins/tvwall/view/CMatrixConfig.h"
#include "plugins/tvwall/view/CMatrixShow.h"
#include "plugins/tvwall/view/CScreen.h"
#include "plugins/tvwall/view/CScreenPanel.h"
#include "plugins/tvwall/view/CSpliteModeWnd.h"
#include "plugins/tvwall/view/CWallConfigWnd.h"
#include "plugins/tvwall/view/CWallPlayList.h"

CTVWallView::CTVWallView(CToolTipCtrl* tooltips, QWidget* parent, WallPlayWndFactory playWnd)
    : QWidget(parent), m_language(ZevoCreateLanguage()), m_tooltips(tooltips) {
    setObjectName(QStringLiteral("ZevoTVWall"));
    setAccessibleName(QString::fromStdString(Text("TVWall", "rttable")));
    // The display pane comes first because the mode bar is built on a reference to its screen
    // panel.
    m_show = new CMatrixShow(*this, this, playWnd);
    m_configPane = new CMatrixConfig(*this, this);
    m_modeBar = new CSpliteModeWnd(m_show->Screen(), QString::fromStdString(Text("TVWall", "division_mode")), this);
    m_modeBar->setAccessibleName(QString::fromStdString(Text("TVWall", "mode_bar")));
    SetDlgCtrlID(m_show, 6200);
    SetDlgCtrlID(m_configPane, 6201);
    SetDlgCtrlID(m_modeBar, 6202);
    m_modeBar->hide();
    m_wallLeft = new CImgButton(12, this);
    SetDlgCtrlID(m_wallLeft, 4500);
    m_wallLeft->SetImages("realtime\\cu_wall_left.jpg", "realtime\\cu_wall_sel_left.jpg");
    m_wallLeft->setAccessibleName(QString::fromStdString(Text("TVWall", "wall_left")));
    m_wallRight = new CImgButton(12, this);
    SetDlgCtrlID(m_wallRight, 4501);
    m_wallRight->SetImages("realtime\\cu_wall_right.jpg", "realtime\\cu_wall_sel_right.jpg");
    m_wallRight->setAccessibleName(QString::fromStdString(Text("TVWall", "wall_right")));
    m_keyNumbers = new CImgButton(12, this);
    SetDlgCtrlID(m_keyNumbers, 4502);
    m_keyNumbers->SetImages("realtime\\cu_local_cfg.jpg", "realtime\\cu_sel_local_cfg.jpg");
    m_keyNumbers->setAccessibleName(QString::fromStdString(Text("TVWall", "set_keyid")));
    // Tooltips are optional; without the control the button still has its accessible name.
    if (m_tooltips) m_keyNumbers->SetToolTip(m_tooltips, Utf8ToWide(Text("TVWall", "set_keyid")).c_str());
    connect(m_keyNumbers, &QAbstractButton::clicked, this, [this] { OnKeyNumbersButton(); });
    m_serial = new CImgButton(12, this);
    SetDlgCtrlID(m_serial, 4503);
    m_serial->SetImages("realtime\\cu_local_cfg.jpg", "realtime\\cu_sel_local_cfg.jpg");
    m_serial->setAccessibleName(QString::fromStdString(Text("TVWall", "com_keyborad")));
    m_serial->hide();
    if (m_tooltips) m_serial->SetToolTip(m_tooltips, Utf8ToWide(Text("TVWall", "com_keyborad")).c_str());
    connect(m_serial, &QAbstractButton::clicked, this, [this] { OnSerialButton(); });
    // The serial button appears on the shown state and is not hidden again by the other states.
    // The host's sink is looked up at each call, so it may be set after construction, and it
    // receives every state.
    m_configPane->WallPane().Keyboard().SetIconSink([this](int state) {
        if (state == kKeyboardIconShown) m_serial->show();
        if (m_iconSink) m_iconSink(state);
    });
    connect(m_wallLeft, &QAbstractButton::clicked, this, [this] { BackToWall(); });
    connect(m_wallRight, &QAbstractButton::clicked, this, [this] { EnterSelectedScreen(); });
    LoadSkinImage("realtime\\cu_bottom_bar.jpg", m_bar);
    LoadSkinImage("realtime\\cu_wall_txtbk_left.jpg", m_titleLeft);
    LoadSkinImage("realtime\\cu_wall_txtbk_center.jpg", m_titleCentre);
    LoadSkinImage("realtime\\cu_wall_txtbk_right.jpg", m_titleRight);
}

CTVWallView::~CTVWallView() {
    // Runs while the view's members and the language still exist; the child widgets are deleted
    // only later, by the QWidget base.
    Shutdown();
    if (m_language) m_language->Release();
}

// Without a language object each text is empty, so callers need no check of their own.
std::string CTVWallView::Text(const char* section, const char* key) {
    return m_language ? m_language->GetTextA(section, key) : std::string();
}

void CTVWallView::InitSession(const TableSession& session, const std::string& user) {
    m_rights = session.rights;
    m_session = session;
    m_configPane->WallPane().Init(session.rights, session.domainId, session.command, session.sessionId, user);
    // The label mode, options and texts are set before Init starts the tree. Label mode 1 agrees
    // with the starting value of m_showKeyNumbers.
    if (IZNodeTree* tree = m_configPane->CameraPage().Tree()) {
        tree->SetLabelMode(1, Text("TVWall", "screen_no").c_str(), 0);
        tree->SetShowOptions(0, 1);
        tree->SetText(session.domainId.c_str(), 2);
        tree->SetText(session.domainName.c_str(), 3);
        tree->Init(session.command, session.sessionId.c_str(), session.rootAreaId.c_str(),
                   session.rootAreaName.c_str());
    }
    m_modeBar->hide();
}

bool CTVWallView::HasPtzRight() {
    // The free function gets a copy, so the stored rights stay as the session gave them. The
    // leading :: is needed because the member of the same name hides it.
    std::string rights = m_rights;
    return ::HasPtzRight(rights);
}

void CTVWallView::OnSerialButton() { m_configPane->WallPane().Keyboard().ShowSerialDialog(); }

void CTVWallView::OnKeyNumbersButton() {
    CWatchedWindow<CMKeyboardCfgDlg> dialog(*this, m_session, m_showKeyNumbers, this);
    if (dialog->DoModal() != IDOK) return;
    IZNodeTree* tree = m_configPane->CameraPage().Tree();
    // Labels and the stored tour and group lists are redrawn only when the show setting changed;
    // the tree is reloaded after every OK.
    if (dialog->ShowKeyNumbers() != m_showKeyNumbers) {
        m_showKeyNumbers = dialog->ShowKeyNumbers();
        if (tree) tree->SetLabelMode(m_showKeyNumbers ? 1 : 0, Text("TVWall", "screen_no").c_str(), 0);
        CWallConfigWnd& pane = m_configPane->WallPane();
        pane.Tours().ShowStored();
        pane.Groups().ShowStored();
    }
    if (tree) tree->Reload();
}

void CTVWallView::OnLinkLost() {
    if (IZNodeTree* tree = m_configPane->CameraPage().Tree()) tree->Clear();
}

// Can run twice, once from the host and again from the destructor, so the Shutdown of both panes
// has to bear a repeated call.
void CTVWallView::Shutdown() {
    m_configPane->WallPane().Shutdown();
    m_show->Screen().Shutdown();
}

CWallConfig& CTVWallView::Config() { return m_configPane->WallPane().Config(); }
CWallPanel& CTVWallView::WallPanel() { return m_show->Wall(); }
CScreenPanel& CTVWallView::ScreenPanel() { return m_show->Screen(); }

void CTVWallView::OnWallChosen(const ST_WALL_NODE_INFO& wall) {
    // The name is kept apart from the title, which gains a screen name in EnterSelectedScreen;
    // BackToWall restores the title from it.
    m_wallName = Utf8ToWide(TextFromField(wall.name, sizeof wall.name));
    m_title = m_wallName;
    update();
}

void CTVWallView::BackToWall() {
    // A hidden screen panel means the wall is already on display, so the title and the bar are
    // left alone.
    if (m_show->Screen().isHidden()) return;
    m_show->ShowWallPanel(true);
    m_title = m_wallName;
    ShowModeBar(0);
    update();
}

void CTVWallView::EnterSelectedScreen() {
    CWallPanel& wall = m_show->Wall();
    // A hidden wall panel means a screen has already been entered.
    if (wall.isHidden() || wall.Screens().empty()) return;
    CScreen* screen = wall.Selected();
    if (!screen || screen->Info().onlineState == 0) return;
    {
        CWaitCursor wait;
        // Removed ahead of the request; done afterwards, this could drop divisions that the answer
        // brought.
        screen->Divisions().Remove(-1);
        Config().GetScreenState(screen->Info().twId, screen->Info().id, 0, 0);
    }
    // The selection can change during the request, so the pointer is compared before the screen is
    // read again. The lock state is tested only now, to judge it after the refresh; a locked
    // screen leaves the wall on display.
    if (wall.Selected() != screen || screen->Info().lockState == 1) return;
    // Wall "Hall" and screen "S1" give "Hall->S1".
    m_title = m_wallName + L"->" + Utf8ToWide(TextFromField(screen->Info().name, sizeof screen->Info().name));
    m_show->ShowWallPanel(false);
    ShowModeBar(screen->Info().divisionId);
    update();
}

// Mode 0 hides the bar and also clears its current mode, so that no stale mode blocks a later
// click. Otherwise the pressed button is set before the bar appears.
void CTVWallView::ShowModeBar(int mode) {
    if (mode == 0) {
        m_modeBar->hide();
        m_modeBar->ShowMode(0);
        return;
    }
    m_modeBar->ShowMode(mode);
    m_modeBar->show();
}

void CTVWallView::ShowCellOfScreen(const ST_SCREEN_INFO& screen, int cell, const ST_DIVISION_INFO& division) {
    CScreenPanel& panel = ScreenPanel();
    // A screen is matched by both its id and its twId, since either alone may not tell two screens
    // apart. Cells of other screens are ignored here.
    if (!panel.Shown() || panel.ShownInfo().id != screen.id || panel.ShownInfo().twId != screen.twId) return;
    panel.SetCellText(cell, division);
}

// False means only that the screen is not the one shown. True is returned even when the panel
// refused the mode; the mode bar then keeps its old button.
bool CTVWallView::DivideShownScreen(const ST_SCREEN_INFO& screen, int mode) {
    CScreenPanel& panel = ScreenPanel();
    if (!panel.Shown() || panel.ShownInfo().id != screen.id || panel.ShownInfo().twId != screen.twId) return false;
    // As the split-mode bar does: the panel takes the mode and tells the CMS.
    if (panel.SetDivisionMode(mode, false)) ShowModeBar(mode);
    return true;
}

void CTVWallView::ShowFailure(const std::string& text) {
    // With a sink set, the text goes there and no modal box opens, so the call returns at once.
    if (m_failureSink) {
        m_failureSink(text);
        return;
    }
    CWatchedWindow<CMessageBoxDlg> box(this);
    box->SetMessage(QString::fromStdString(text), QString::fromStdString(Text("public", "p_prompt")), 0);
    box->SetButtonTexts(QString::fromStdString(Text("public", "p_OK")), QString());
    box->DoModal();
}

void CTVWallView::ShowRequestFailure(int result) {
    const WallTextSource text = [this](const char* section, const char* key) { return Text(section, key); };
    ShowFailure(WallRequestFailureText(text, result, Config().LastAnswered()));
}

void CTVWallView::resizeEvent(QResizeEvent*) {
    // Sizes come from the loaded pictures, so a skin with other dimensions shifts the layout
    // without a change here.
    const WallViewSizes sizes{m_bar.height(),
                              m_wallLeft->GetImageWidth(),
                              m_wallLeft->GetImageHeight(),
                              m_modeBar->ButtonWidth(),
                              m_modeBar->ButtonHeight(),
                              m_keyNumbers->GetImageWidth(),
                              m_keyNumbers->GetImageHeight()};
    const WallViewLayout layout = LayOutWallView(width(), height(), sizes);
    PlaceWidget(m_show, layout.left);
    PlaceWidget(m_configPane, layout.right);
    PlaceWidget(m_wallLeft, layout.wallLeft);
    PlaceWidget(m_wallRight, layout.wallRight);
    PlaceWidget(m_modeBar, layout.modeBar);
    // The serial-port button sits 20 pixels right of the key-number button.
    RECT serial = layout.keyNumbers;
    // The serial button copies the key-number button's width: a button from 100 to 130 puts it
    // from 150 to 180.
    serial.left = layout.keyNumbers.right + 20;
    serial.right = serial.left + (layout.keyNumbers.right - layout.keyNumbers.left);
    PlaceWidget(m_keyNumbers, layout.keyNumbers);
    PlaceWidget(m_serial, serial);
    // Kept for paintEvent, which draws the title box at this height and ends it short of the left
    // navigation button.
    m_titleTop = layout.titleTop;
    m_titleLimit = layout.wallLeft.left;
}

void CTVWallView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor face = WallColour(WallPalette::kViewFace);
    const int margin = kWallViewMargin;
    PaintTabViewFrame(painter, size(), m_bar, face, margin, 0);
    // Fills the gap left of the configuration pane, then the one above the bottom bar. At a width
    // of 1000 with a pane of 206, the first strip ends at x = 794.
    painter.fillRect(width() - kWallRightPaneWidth - margin, 0, margin, height(), face);
    painter.fillRect(0, height() - m_bar.height() - margin, width(), margin, face);
    // The title box left of the navigation buttons.
    int x = 30;
    painter.drawImage(x, m_titleTop, m_titleLeft);
    x += m_titleLeft.width();
    // A centre picture of zero width would never advance x, so the tiling is skipped then. With
    // left, centre and right widths of 10, 20 and 10 and a limit of 200, tiles start at 40, 60,
    // 80, 100 and 120; x stops at 140, where the right end is drawn.
    if (m_titleCentre.width() > 0)
        for (; x < m_titleLimit - m_titleRight.width() - 60; x += m_titleCentre.width())
            painter.drawImage(x, m_titleTop, m_titleCentre);
    painter.drawImage(x, m_titleTop, m_titleRight);
    if (m_title.empty()) return;
    painter.setFont(MakeFont("宋体", 13));
    painter.setPen(WallColour(WallPalette::kTitleText));
    // Here x is where the right end piece starts. In the example above the text starts at 40 and
    // is 110 wide, so it ends at 150, the right edge of the box.
    painter.drawText(QRect(30 + m_titleLeft.width(), m_titleTop + 2, x - 30, m_titleCentre.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdWString(m_title));
}
