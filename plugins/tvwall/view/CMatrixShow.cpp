/*
 * Keeps the wall panel and the screen panel at the same full-pane rectangle, so switching between
 * them needs no new layout; the wall panel comes first.
 */
#include "plugins/tvwall/view/CMatrixShow.h"

#include "platform/ui/DialogItems.h"

CMatrixShow::CMatrixShow(IWallView& view, QWidget* parent, WallPlayWndFactory playWnd)
    : QWidget(parent), m_screen(new CScreenPanel(view, this, playWnd)), m_wall(new CWallPanel(view, this)) {
    SetDlgCtrlID(m_screen, 6352);
    SetDlgCtrlID(m_wall, 6353);
    m_screen->hide();
}

void CMatrixShow::ShowWallPanel(bool wall) {
    if (wall) {
        m_screen->ShowScreen(nullptr);
        m_wall->show();
        m_screen->hide();
        return;
    }
    // The screen is handed over first, so the cells are set before the panel appears.
    m_screen->ShowScreen(m_wall->Selected());
    m_wall->hide();
    m_screen->show();
}

void CMatrixShow::resizeEvent(QResizeEvent*) {
    m_screen->setGeometry(rect());
    m_wall->setGeometry(rect());
}
