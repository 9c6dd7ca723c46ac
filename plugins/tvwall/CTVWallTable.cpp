#include "plugins/tvwall/CTVWallTable.h"

#include "platform/ProfileFile.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/api/IZClientTable.h"
#include "plugins/kit/PlayWndLibrary.h"
#include "plugins/tvwall/dialogs/CWallKeyboard.h"
#include "plugins/tvwall/view/CMatrixConfig.h"
#include "plugins/tvwall/view/CWallConfigWnd.h"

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

int CTVWallTable::OnVisibility(intptr_t state) {
    // Minimising and restoring the frame leave the dialog as it is.
    if (state == 0xF020 || state == 0xF120) return 0;
    if (CSerialPortDlg* dialog = m_view->ConfigPane().WallPane().Keyboard().SerialDialog()) {
        if (state == 1) dialog->show();
        if (state == 0) dialog->hide();
    }
    return 0;
}

void CTVWallTable::OnLockState(intptr_t unlocked) {
    if (CSerialPortDlg* dialog = m_view->ConfigPane().WallPane().Keyboard().SerialDialog())
        dialog->setEnabled(unlocked != 0);
}

int CTVWallTable::OnLinkLost() {
    m_view->OnLinkLost();
    return 0;
}
