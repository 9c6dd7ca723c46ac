#include "plugins/tvwall/CTVWallTable.h"

#include "client/api/IZClientTable.h"
#include "platform/ProfileFile.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/kit/PlayWndLibrary.h"

CTVWallTable::CTVWallTable(WallPlayWndFactory playWnd) : m_playWnd(playWnd ? playWnd : CreatePlayWndFromLibrary) {}

QWidget* CTVWallTable::MakeView(CToolTipCtrl* tooltips) {
    m_view = new CTVWallView(tooltips, this, m_playWnd);
    // The host shows the keyboard's icon: request 103 with the state.
    m_view->SetKeyboardIconSink([this](int state) {
        if (HWND host = Host()) SendMessage(host, WM_HOSTVIEW_MESSAGE, 103, state);
    });
    return m_view;
}

void CTVWallTable::OnSession(const TableSession& session) {
    // The operator who logged in: the login stores its user before it hands the session on.
    const std::string user = ProfileFile(DefaultProfilePath()).GetString("CU_LOGIN", "LOGIN_USER");
    m_view->InitSession(session, user);
}

void CTVWallTable::OnShutdown() { m_view->Shutdown(); }

void CTVWallTable::OnKeyboard() { m_view->OnSerialButton(); }

int CTVWallTable::OnLinkLost() {
    m_view->OnLinkLost();
    return 0;
}
