#include "plugins/alarmevent/CAlarmEventTable.h"

#include "common/StringUtil.h"
#include "platform/ui/WindowMessage.h"

namespace {

// The session's user, as the host logged in (HostViewMessage 105); empty
// without a host that answers.
std::string SessionUser(HWND host) {
    char user[kSessionUserSize] = {};
    if (!host || SendMessage(host, WM_HOSTVIEW_MESSAGE, kHostViewSessionUser, reinterpret_cast<LPARAM>(user)) == 0)
        return std::string();
    return TextFromField(user, sizeof user);
}

}  // namespace

QWidget* CAlarmEventTable::MakeView(CToolTipCtrl*) {
    m_view = new CAlarmView(this);
    return m_view;
}

void CAlarmEventTable::OnSession(const TableSession& session) {
    m_view->SetSession(session.command, session.sessionId, session.rights, SessionUser(Host()));
}

void CAlarmEventTable::OnShutdown() { m_view->Shutdown(); }

int CAlarmEventTable::OnNotify(int type, void* data, int length, int flag) {
    return m_view ? m_view->ReceiveAlarm(type, data, length, flag) : 0;
}
