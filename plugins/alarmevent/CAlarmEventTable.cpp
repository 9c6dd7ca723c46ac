/*
 * Connects the client-table frame to one alarm view: MakeView creates it, and session, shutdown
 * and notify calls are passed on to it.
 */
#include "plugins/alarmevent/CAlarmEventTable.h"

QWidget* CAlarmEventTable::MakeView(CToolTipCtrl*) {
    m_view = new CAlarmView(this);
    return m_view;
}

void CAlarmEventTable::OnSession(const TableSession& session) {
    // Needs the view, so MakeView must have run before.
    m_view->SetSession(session.command, session.sessionId, session.rights, HostSessionUser());
}

void CAlarmEventTable::OnShutdown() { m_view->Shutdown(); }

int CAlarmEventTable::OnNotify(int type, void* data, int length, int flag) {
    // m_view turns null by itself when the view is deleted; a notify that comes then is answered
    // with 0.
    return m_view ? m_view->ReceiveAlarm(type, data, length, flag) : 0;
}
