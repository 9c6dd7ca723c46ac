/*
 * Draws one wall as a set of child widgets, one per screen, and keeps at most one of them
 * selected. Screens come in through AddScreen and are placed by fractions of the panel, so a
 * resize places them anew; later changes to a screen find it by its id. Presses, double clicks and
 * the menu select the screen first, then go on to the view or, as stop and clear requests, to the
 * view's CMS client. The loading text is painted on the panel itself, while the notice of a cut
 * list is a label over the screens.
 */
#include "plugins/tvwall/view/CWallPanel.h"
#include "controls/CWatchedWindow.h"
#include "plugins/tvwall/view/WallWidgets.h"

#include <QLabel>
#include <QPainter>

#include "controls/ZMenuEx.h"
#include "language/TextTemplate.h"
#include "palette/WallPalette.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "plugins/tvwall/dialogs/CKeyIDCfgDlg.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/WallGeometry.h"
#include "plugins/tvwall/view/CScreen.h"
#include "plugins/tvwall/view/WallCommands.h"
#include "plugins/tvwall/view/WallMenus.h"

CWallPanel::CWallPanel(IWallView& view, QWidget* parent)
    : QWidget(parent), m_view(view), m_incomplete(new QLabel(this)) {
    setAccessibleName(QString::fromStdString(view.Text("TVWall", "wall_panel")));
    // A label paints no background of its own by default, so the screens under it would show
    // through the text.
    m_incomplete->setAutoFillBackground(true);
    QPalette colours = m_incomplete->palette();
    colours.setColor(QPalette::Window, WallColour(WallPalette::kWallFace));
    colours.setColor(QPalette::WindowText, WallColour(WallPalette::kScreenText));
    m_incomplete->setPalette(colours);
    m_incomplete->setContentsMargins(4, 2, 4, 2);
    m_incomplete->hide();
}

// The screen joins the list before the size test, so the first one after construction or
// RemoveAllScreens takes the selection and later ones leave it alone.
CScreen* CWallPanel::AddScreen(const ST_SCREEN_INFO& info, float x, float y, float length, float width) {
    auto* screen = new CScreen(*this, info, x, y, length, width);  // a child: the panel owns it
    m_screens.push_back(screen);
    PlaceScreen(*screen);
    // A child made when its parent is already on show stays hidden until it is shown itself.
    screen->show();
    if (m_screens.size() == 1) Select(screen);
    return screen;
}

// The selection is cleared before the deletes, so it does not point at a freed screen. Pointers
// got from AddScreen, FindScreen or Selected are invalid after this call.
void CWallPanel::RemoveAllScreens() {
    m_selected = nullptr;
    for (CScreen* screen : m_screens) delete screen;
    m_screens.clear();
    SetIncompleteText(QString());
}

// To be called once the wall's screens are added: raise() lifts the label over the children there
// are now, and a screen made later is stacked above it.
void CWallPanel::SetIncompleteText(const QString& text) {
    m_incomplete->setText(text);
    m_incomplete->setAccessibleName(text);
    m_incomplete->setVisible(!text.isEmpty());
    if (text.isEmpty()) return;
    m_incomplete->setGeometry(0, 0, width(), m_incomplete->sizeHint().height());
    m_incomplete->raise();
}

// isHidden() tells whether the label itself was hidden, so the text is still given when the whole
// panel is not on show.
QString CWallPanel::IncompleteText() const { return m_incomplete->isHidden() ? QString() : m_incomplete->text(); }

CScreen* CWallPanel::FindScreen(int screenId) const {
    for (CScreen* screen : m_screens)
        if (screen->Info().id == screenId) return screen;
    return nullptr;
}

// A null screen leaves nothing selected. The old screen loses its mark before the new one gets it,
// so two are not marked at once.
void CWallPanel::Select(CScreen* screen) {
    if (m_selected == screen) return;
    if (m_selected) m_selected->SetSelected(false);
    m_selected = screen;
    if (m_selected) m_selected->SetSelected(true);
}

void CWallPanel::UpdateDivision(int screenId, int divisionId, const ST_DIVISION_INFO& division) {
    CScreen* screen = FindScreen(screenId);
    if (!screen) return;
    screen->Divisions().Store(division);
    screen->Info().divisionId = divisionId;
}

void CWallPanel::SetScreenOnline(int screenId, int state) {
    if (CScreen* screen = FindScreen(screenId)) screen->SetOnline(state);
}

void CWallPanel::SetScreenLock(int screenId, int lock) {
    if (CScreen* screen = FindScreen(screenId)) screen->SetLock(lock);
}

void CWallPanel::OnScreenPressed(CScreen& screen) { Select(&screen); }

void CWallPanel::OnScreenDoubleClicked(CScreen& screen) {
    Select(&screen);
    m_view.EnterSelectedScreen();
}

void CWallPanel::ShowScreenMenu(CScreen& screen, const QPoint& global) {
    Select(&screen);
    CWatchedWindow<ZMenuEx> menu(this);
    FillWallMenu(*menu, ScreenMenuEntries(screen.Info().onlineState != 0), m_view);
    // TPM_RETURNCMD makes the call wait for the menu and return the chosen command, or 0 when it
    // is dismissed.
    const int chosen =
        menu->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, global.x(), global.y(), WindowHandle(this));
    if (chosen > 0) RunScreenCommand(screen, static_cast<UINT>(chosen));
}

void CWallPanel::RunScreenCommand(CScreen& screen, UINT command) {
    CWallConfig& config = m_view.Config();
    const ST_SCREEN_INFO& info = screen.Info();
    switch (command) {
    case kCmdEnterMatrix:
        Select(&screen);
        m_view.EnterSelectedScreen();
        break;
    case kCmdSetKeyId: {
        CWatchedWindow<CKeyIDCfgDlg> dialog(KeyIdKind::Screen, info.id, info.twId, info.screenNum, m_view, this);
        if (dialog->DoModal() == IDOK) screen.Info().screenNum = dialog->GetKeyId();
        break;
    }
    // Stop and clear send the same request and differ only in its last argument, 1 to stop and 0
    // to clear; StopOrClearAll takes the same value.
    case kCmdStopScreen:
        config.ClearDivision(info.twId, info.id, -1, 1);
        break;
    case kCmdClearScreen:
        config.ClearDivision(info.twId, info.id, -1, 0);
        break;
    case kCmdStopAllScreens:
        StopOrClearAll(1);
        break;
    case kCmdClearAllScreens:
        StopOrClearAll(0);
        break;
    default:
        break;
    }
}

void CWallPanel::StopOrClearAll(int operateMode) {
    // Offline screens are skipped: their decoder cannot act on it.
    const std::vector<CScreen*> screens = m_screens;
    for (CScreen* screen : screens)
        if (screen->Info().onlineState != 0)
            m_view.Config().ClearDivision(screen->Info().twId, screen->Info().id, -1, operateMode);
}

void CWallPanel::PlaceScreen(CScreen& screen) {
    const RECT r = ScreenRect(screen.Left(), screen.Top(), screen.Right() - screen.Left(),
                              screen.Bottom() - screen.Top(), width(), height());
    screen.setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CWallPanel::resizeEvent(QResizeEvent*) {
    for (CScreen* screen : m_screens) PlaceScreen(*screen);
    m_incomplete->setGeometry(0, 0, width(), m_incomplete->sizeHint().height());
}

void CWallPanel::SetLoadingText(const QString& text) {
    // The same text again costs no repaint; a new one is drawn by paintEvent, which update()
    // schedules.
    if (text == m_loadingText) return;
    m_loadingText = text;
    update();
}

void CWallPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), WallColour(WallPalette::kWallFace));
    if (m_loadingText.isEmpty()) return;
    painter.setPen(WallColour(WallPalette::kScreenText));
    painter.drawText(rect(), Qt::AlignCenter, m_loadingText);
}
