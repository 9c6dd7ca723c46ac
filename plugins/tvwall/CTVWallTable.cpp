#include "plugins/tvwall/CTVWallTable.h"

#include "platform/ProfileFile.h"
#include "plugins/kit/PlayWndLibrary.h"

CTVWallTable::CTVWallTable(WallPlayWndFactory playWnd) : m_playWnd(playWnd ? playWnd : CreatePlayWndFromLibrary) {}

QWidget* CTVWallTable::MakeView(CToolTipCtrl* tooltips) {
    m_view = new CTVWallView(tooltips, this, m_playWnd);
    return m_view;
}

void CTVWallTable::OnSession(const TableSession& session) {
    // The operator who logged in: the login stores its user before it hands the session on.
    const std::string user = ProfileFile(DefaultProfilePath()).GetString("CU_LOGIN", "LOGIN_USER");
    m_view->InitSession(session, user);
}

void CTVWallTable::OnShutdown() { m_view->Shutdown(); }

int CTVWallTable::OnLinkLost() {
    m_view->OnLinkLost();
    return 0;
}
