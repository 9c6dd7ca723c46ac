/*
 * Connects the plug-in kit's frame to the device-status view: it hands the session to the view's
 * inner window and turns posted records back into typed calls on it. IsPostedNotice picks the
 * notice types and OnPostedNotice handles them, so a type added to one needs a branch in the
 * other.
 */
#include "plugins/devstatus/CDevStatusTable.h"

#include "common/StringUtil.h"
#include "platform/ProfileFile.h"
#include "plugins/api/ClientRecords.h"
#include "plugins/devstatus/view/CDevStatusWnd.h"

namespace {

// The user of this login: the login dialog has just written it to the profile.
std::string SessionUser() { return ProfileFile(DefaultProfilePath()).GetString("CU_LOGIN", "LOGIN_USER"); }

}  // namespace

QWidget* CDevStatusTable::MakeView(CToolTipCtrl*) {
    m_view = new CDevStatusView(this);
    return m_view;
}

void CDevStatusTable::OnSession(const TableSession& session) {
    m_view->Wnd()->Init(session.command, session.sessionId, session.domainId, session.domainName, SessionUser());
}

void CDevStatusTable::OnShutdown() { m_view->Shutdown(); }

bool CDevStatusTable::IsPostedNotice(int type) const {
    return type == TableNotifyOnlineState || type == TableNotifyDomainDeleted || type == TableNotifyDomainState;
}

void CDevStatusTable::OnPostedNotice(int type, const std::string& record) {
    // The QPointer turns null once the frame has destroyed the view, so a notice delivered after
    // that is dropped.
    if (!m_view) return;
    CDevStatusWnd* wnd = m_view->Wnd();
    if (type == TableNotifyOnlineState) {
        PuOnlineState state;
        if (CopyRecord(record, state)) wnd->OnPuOnlineState(state);
    } else if (type == TableNotifyDomainDeleted) {
        wnd->OnDomainDeleted(TextFromField(record.data(), record.size()));
    } else if (type == TableNotifyDomainState) {
        ChildDomainState state;
        if (CopyRecord(record, state)) wnd->OnDomainState(state);
    }
}
