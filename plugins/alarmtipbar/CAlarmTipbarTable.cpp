/*
 * Passes alarms from the host to the ticker bar and, after a click, on to the alarm table. Pushed
 * records arrive as raw bytes and are queued in the view. A click runs the stored peer callback,
 * and a peer notice then brings the table that receives the queue.
 */
#include "plugins/alarmtipbar/CAlarmTipbarTable.h"

#include <cstring>

QWidget* CAlarmTipbarTable::MakeView(CToolTipCtrl*) {
    m_view = new CTipbarView(this);
    m_view->setObjectName(QStringLiteral("ZevoAlarmTipbar"));
    m_view->SetClickHandler([this] { return NotifyHostClick(); });
    return m_view;
}

// The ticker needs nothing of the session: it only shows what the host pushes.
void CAlarmTipbarTable::OnSession(const TableSession&) {}

void CAlarmTipbarTable::OnShutdown() { m_view->ClearQueue(); }

void CAlarmTipbarTable::OnPeerCallback(ClientTableCallback callback, void* user) {
    if (m_callback || !callback) return;
    m_callback = callback;
    m_callbackUser = user;
}

bool CAlarmTipbarTable::IsPostedNotice(int type) const { return type == TableNotifyAlarm; }

void CAlarmTipbarTable::OnPostedNotice(int type, const std::string& record) {
    // The copy below reads a whole AlarmRecord, so shorter records are dropped.
    if (type != TableNotifyAlarm || record.size() < sizeof(AlarmRecord)) return;
    AlarmRecord alarm;
    std::memcpy(&alarm, record.data(), sizeof alarm);
    m_view->AddAlarm(alarm);
}

int CAlarmTipbarTable::OnNotify(int type, void* data, int, int) {
    if (type == TableNotifyPeer && data) HandOverAlarms(static_cast<IZClientTable*>(data));
    return 1;
}

bool CAlarmTipbarTable::NotifyHostClick() {
    if (!m_callback) return false;
    // The host may send the peer notice from inside this call, so the queue can already be empty
    // when it returns.
    return m_callback(1, this, m_callbackUser) != 0;
}

void CAlarmTipbarTable::HandOverAlarms(IZClientTable* alarmTable) {
    if (!m_view) return;
    // Clear, each alarm newest first, show: the alarm table lists exactly these.
    alarmTable->Notify(TableNotifyAlarm, nullptr, 0, 0);
    for (AlarmRecord& alarm : m_view->TakeAlarms())
        alarmTable->Notify(TableNotifyAlarm, &alarm, static_cast<int>(sizeof alarm), 0);
    // Only the flag, -1 instead of 0, tells this call from the clearing one.
    alarmTable->Notify(TableNotifyAlarm, nullptr, 0, -1);
}
