/*
 * Connects the host's calls on a table with the live view, which does the actual work. Session,
 * visibility, lock and start calls are passed straight on, while notices either arrive as copied
 * records in OnPostedNotice or are handled inside the call in OnNotify. A map location travels in
 * two steps: HandOverMapLocation stores it and calls the host, and a peer notice makes OnNotify
 * send the stored values to the table it names.
 */
#include "plugins/rtvideo/CZRTVideoTable.h"

#include <algorithm>
#include <cstring>

#include "common/StringUtil.h"
#include "plugins/api/ClientRecords.h"
#include "plugins/rtvideo/view/CLiveChannelDialogs.h"

namespace {

// wchar_t holds whole code points here; the e-map counts UTF-16 units.
int Utf16Length(const std::wstring& text) {
    int length = 0;
    // A code point above 0xFFFF needs two UTF-16 units, so a letter followed by an emoji gives 3
    // although the string holds two elements.
    for (wchar_t c : text) length += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
    return length;
}

// The record's bytes as far as they go, the rest zero.
template <class Record>
Record RecordFrom(const std::string& bytes) {
    Record record{};
    std::memcpy(&record, bytes.data(), std::min(sizeof(record), bytes.size()));
    return record;
}

}  // namespace

CZRTVideoTable::CZRTVideoTable(PlayWndFactory playWnd) : m_playWndFactory(std::move(playWnd)) {}

int CZRTVideoTable::SetUserData(int) { return 0; }

QWidget* CZRTVideoTable::MakeView(CToolTipCtrl*) {
    m_view = new CZRTVideoView(*this, this, m_playWndFactory);
    return m_view;
}

void CZRTVideoTable::OnViewCreated() { m_view->OnCreate(); }

void CZRTVideoTable::OnSession(const TableSession& session) {
    m_view->InitFromHost(session.command, session.sessionId.c_str(), session.domainId.c_str(),
                         session.domainName.c_str(), session.rootAreaId.c_str(), session.rootAreaName.c_str(),
                         session.rights.c_str());
}

void CZRTVideoTable::OnShutdown() { m_view->Shutdown(); }

void CZRTVideoTable::OnPeerCallback(ClientTableCallback callback, void* user) {
    // Stored under code 1, the one HandOverMapLocation looks for. That search stops at the first
    // match, so later registrations are kept but not called.
    m_callbacks.push_back({1, user, callback});
}

int CZRTVideoTable::OnVisibility(intptr_t state) {
    m_view->OnTableVisibility(state);
    return 0;
}

int CZRTVideoTable::OnLinkLost() {
    m_view->OnLinkLost();
    return 0;
}

void CZRTVideoTable::OnLockState(intptr_t unlocked) { m_view->OnTableEnable(unlocked); }

void CZRTVideoTable::OnStart() { m_view->OnFirstStart(); }

// The types named here reach OnPostedNotice as copies; the others go to OnNotify with the caller's
// own pointer.
bool CZRTVideoTable::IsPostedNotice(int type) const {
    return type == TableNotifyAlarm || type == TableNotifyNodeRemoved || type == TableNotifyDomainDeleted;
}

void CZRTVideoTable::OnPostedNotice(int type, const std::string& record) {
    // The view may have been deleted while the record was on its way; the QPointer is null then.
    if (!m_view) return;
    if (type == TableNotifyAlarm) {
        const AlarmRecord alarm = RecordFrom<AlarmRecord>(record);
        m_view->OnAlarm(&alarm);
    } else if (type == TableNotifyNodeRemoved) {
        const NodeRemovedNotice notice = RecordFrom<NodeRemovedNotice>(record);
        m_view->OnNodeRemoved(TextFromField(notice.nodeId, sizeof(notice.nodeId)),
                              TextFromField(notice.domainId, sizeof(notice.domainId)));
    } else {
        // Only the deleted domain is left of the three posted types, and its whole record is the
        // id.
        m_view->OnChildDomainDeleted(TextFromField(record.data(), record.size()));
    }
}

int CZRTVideoTable::OnNotify(int type, void* data, int, int flag) {
    if (type == TableNotifyOnlineState && data && m_view) {
        m_view->OnPuOnlineState(*static_cast<const PuOnlineState*>(data));
        return 1;
    }
    if (type == TableNotifyDomainState && data && m_view) {
        m_view->OnChildDomainState(*static_cast<const ChildDomainState*>(data));
        return 1;
    }
    if (type != TableNotifyPeer) return 1;
    // A peer notice counts only with a table to talk to and flag 0; anything else is answered with
    // 1.
    if (!data || flag != 0) return 1;
    // The hand-over to the e-map: start, text, location, end.
    auto* peer = static_cast<IZClientTable*>(data);
    peer->Notify(TableNotifyMapHandOver, nullptr, 0, 0);
    peer->Notify(TableNotifyMapHandOver, const_cast<wchar_t*>(m_handOverText.c_str()), Utf16Length(m_handOverText), 1);
    peer->Notify(TableNotifyMapHandOver, &m_handOverLocation, sizeof(m_handOverLocation), 2);
    // Only the peer's answer to the end mark is returned; those to the three earlier steps are
    // dropped.
    return peer->Notify(TableNotifyMapHandOver, nullptr, 0, -1);
}

int CZRTVideoTable::HandOverMapLocation(const std::wstring& text, const GuMapLocation& location) {
    // Cleared first, so that no earlier location remains when no callback is registered.
    m_handOverText.clear();
    std::memset(&m_handOverLocation, 0, sizeof(m_handOverLocation));
    for (const HostCallback& entry : m_callbacks) {
        if (entry.code != 1) continue;
        // Filled before the callback runs, because the host may send the peer notice from inside
        // it and OnNotify reads these members.
        m_handOverText = text;
        m_handOverLocation = location;
        return entry.callback ? entry.callback(1, this, entry.user) : 0;
    }
    return 0;
}

int CZRTVideoTable::GetZoomState(HWND* window, int* count, HWND* render, RECT* areas) {
    if (!m_view) {
        // Without a view only the window is reset; count, render and areas stay as the caller left
        // them.
        if (window) *window = nullptr;
        return 0;
    }
    return m_view->ChannelDialogs().GetZoomState(window, count, render, areas);
}
