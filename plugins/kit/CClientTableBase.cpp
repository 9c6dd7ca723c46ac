/*
 * Stands between the host and a plug-in's view. Init and Create may come in either order: the one
 * that runs second hands the session to the view. Notify either calls the derived class on the
 * caller's thread or copies the record and posts it to the user-interface thread. The view can be
 * destroyed outside this class, which turns m_view null, so the handlers test it first. Close
 * destroys the table, so no call may follow it.
 */
#include "plugins/kit/CClientTableBase.h"

#include "common/StringUtil.h"
#include "controls/CToolTipCtrl.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

CClientTableBase::CClientTableBase() = default;

// The view may no longer be a child of this frame, so Qt would not delete it along with the frame.
// It goes here, while the tooltip control it was given still exists.
CClientTableBase::~CClientTableBase() { delete m_view.data(); }

int CClientTableBase::Init(IZevoCommand* command, const char* sessionId, const char* domainId, const char* domainName,
                           const char* rootAreaId, const char* rootAreaName, const char* rights) {
    m_session.command = command;
    m_session.sessionId = TextOrEmpty(sessionId);
    m_session.domainId = TextOrEmpty(domainId);
    m_session.domainName = TextOrEmpty(domainName);
    m_session.rootAreaId = TextOrEmpty(rootAreaId);
    m_session.rootAreaName = TextOrEmpty(rootAreaName);
    m_session.rights = TextOrEmpty(rights);
    m_hasSession = true;
    if (m_view) OnSession(m_session);
    return 0;
}

int CClientTableBase::Create(HWND parent, const RECT* rect, int) {
    // A second Create keeps the first view, host and geometry.
    if (m_view) return 0;
    m_host = parent;
    if (rect) setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    m_tooltips = std::make_unique<CToolTipCtrl>();
    m_tooltips->Activate(true);
    // The view is the frame's first child: the host takes exactly that window.
    m_view = MakeView(m_tooltips.get());
    if (!m_view) return -1;
    m_view->setGeometry(0, 0, width(), height());
    OnViewCreated();
    m_view->show();
    // Init may have come first.
    if (m_hasSession) OnSession(m_session);
    return 0;
}

int CClientTableBase::SetUserData(int value) {
    const int previous = m_userData;
    m_userData = value;
    return previous;
}

HWND CClientTableBase::GetHwnd() { return m_view ? WindowHandle(this) : nullptr; }

void CClientTableBase::resizeEvent(QResizeEvent*) {
    // Once the host has moved the view into its own window, the frame's size no longer applies to
    // it.
    if (m_view && m_view->parentWidget() == this) m_view->setGeometry(0, 0, width(), height());
}

// The table must have been made with new, and nothing may touch a member after the delete.
// OnShutdown is skipped when the view is already gone.
int CClientTableBase::Close() {
    if (m_view) OnShutdown();
    // The host may have moved the view into its own window: it goes with the table.
    delete m_view.data();
    // The host unloads the plug-in right after Close: nothing of the table may be left for later.
    delete this;
    return 0;
}

void CClientTableBase::SetCaption(const std::wstring& caption) { m_caption = caption; }

int CClientTableBase::Control(int code, intptr_t a, intptr_t b) {
    // Handled ahead of the view test, so the host can register its callback before Create.
    if (code == TableControlPeerCallback) {
        OnPeerCallback(reinterpret_cast<ClientTableCallback>(a), reinterpret_cast<void*>(b));
        return 0;
    }
    if (!m_view) return 0;
    switch (code) {
    case TableControlVisibility:
        return OnVisibility(b);
    case TableControlLinkLost:
        return OnLinkLost();
    case TableControlLockState:
        OnLockState(b);
        return 0;
    case TableControlStart:
        OnStart();
        return 0;
    case TableControlKeyboard:
        OnKeyboard();
        return 0;
    default:
        return 0;
    }
}

int CClientTableBase::Notify(int type, void* data, int length, int flag) {
    if (type == TableNotifyAlarms) return NotifyAlarms(data, length, flag);
    if (!IsPostedNotice(type)) return OnNotify(type, data, length, flag);
    // An unusable record is dropped yet answered with 1, like an accepted one, so the answer does
    // not tell the sender that the record was delivered.
    if (data == nullptr || length <= 0) return 1;
    // A copy: the sender's record is valid only during this call.
    std::string record(static_cast<const char*>(data), static_cast<size_t>(length));
    m_worker.Post([this, type, record = std::move(record)] {
        if (m_view) OnPostedNotice(type, record);
    });
    return 1;
}

int CClientTableBase::NotifyAlarms(void* data, int length, int flag) {
    if (data == nullptr || length < static_cast<int>(kAlarmRecordSize)) return 1;
    // The division drops an incomplete last record: if a record took 100 bytes, 250 bytes would
    // give 2 records.
    const size_t count = static_cast<size_t>(length) / kAlarmRecordSize;
    auto* bytes = static_cast<char*>(data);
    if (!IsPostedNotice(TableNotifyAlarm)) {
        for (size_t i = 0; i < count; ++i)
            OnNotify(TableNotifyAlarm, bytes + i * kAlarmRecordSize, static_cast<int>(kAlarmRecordSize), flag);
        return 1;
    }
    // One copy and one hand-over for the whole run.
    std::string records(bytes, count * kAlarmRecordSize);
    m_worker.Post([this, records = std::move(records)] {
        if (m_view) OnPostedAlarms(records);
    });
    return 1;
}

void CClientTableBase::OnPostedAlarms(const std::string& records) {
    // The view is tested again for each record, because handling one may lead to its destruction.
    for (size_t at = 0; at + kAlarmRecordSize <= records.size() && m_view; at += kAlarmRecordSize)
        OnPostedNotice(TableNotifyAlarm, records.substr(at, kAlarmRecordSize));
}

std::string CClientTableBase::HostSessionUser() const {
    char user[kSessionUserSize] = {};
    // SendMessage returns only after the host has handled the message, so a buffer on the stack is
    // enough. An answer of 0 counts as no user.
    if (!m_host || SendMessage(m_host, WM_HOSTVIEW_MESSAGE, kHostViewSessionUser, reinterpret_cast<LPARAM>(user)) == 0)
        return std::string();
    return TextFromField(user, sizeof user);
}
