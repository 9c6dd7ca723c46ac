#include "plugins/rtvideo/CZRTVideoTable.h"

#include <algorithm>
#include <cstring>

#include "client/api/ClientRecords.h"
#include "common/StringUtil.h"
#include "controls/CToolTipCtrl.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/rtvideo/view/CLiveChannelDialogs.h"

namespace {

// wchar_t holds whole code points here; the e-map counts UTF-16 units.
int Utf16Length(const std::wstring& text) {
    int length = 0;
    for (wchar_t c : text) length += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
    return length;
}

}  // namespace

CZRTVideoTable::CZRTVideoTable(PlayWndFactory playWnd) : m_playWndFactory(std::move(playWnd)) {}

CZRTVideoTable::~CZRTVideoTable() { delete m_view.data(); }

int CZRTVideoTable::Init(IZevoCommand* command, const char* sessionId, const char* domainId, const char* domainName,
                         const char* rootAreaId, const char* rootAreaName, const char* rights) {
    m_sessionId = TextOrEmpty(sessionId);
    m_rootAreaId = TextOrEmpty(rootAreaId);
    m_rootAreaName = TextOrEmpty(rootAreaName);
    if (m_view) m_view->InitFromHost(command, sessionId, domainId, domainName, rootAreaId, rootAreaName, rights);
    return 0;
}

int CZRTVideoTable::Create(HWND parent, const RECT* rect, int) {
    m_host = parent;
    if (rect) setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    m_tooltips = std::make_unique<CToolTipCtrl>();
    m_tooltips->Activate(true);
    // The view is the frame's main pane, sized to its client area until the host takes it.
    m_view = new CZRTVideoView(*this, this, m_playWndFactory);
    m_view->setGeometry(0, 0, width(), height());
    m_view->OnCreate();
    m_view->show();
    return 0;
}

int CZRTVideoTable::SetUserData(int) { return 0; }

HWND CZRTVideoTable::GetHwnd() { return WindowHandle(this); }

int CZRTVideoTable::Close() {
    if (m_view) m_view->Shutdown();
    // The host may have moved the view into its own window: it goes with the table.
    delete m_view.data();
    // The host unloads the plug-in right after Close: nothing of the table may be left for later.
    delete this;
    return 0;
}

void CZRTVideoTable::SetCaption(const std::wstring& caption) { m_caption = caption; }

int CZRTVideoTable::Control(int code, intptr_t a, intptr_t b) {
    switch (code) {
    case TableControlPeerCallback:
        m_callbacks.push_back({1, reinterpret_cast<void*>(b), reinterpret_cast<ClientTableCallback>(a)});
        break;
    case TableControlVisibility:
        if (m_view) m_view->OnTableVisibility(b);
        break;
    case TableControlLinkLost:
        if (m_view) m_view->OnLinkLost();
        break;
    case TableControlLockState:
        if (m_view) m_view->OnTableEnable(b);
        break;
    case TableControlStart:
        if (m_view) m_view->OnFirstStart();
        break;
    default:
        break;
    }
    return 0;
}

int CZRTVideoTable::Notify(int type, void* data, int length, int flag) {
    if (type == TableNotifyAlarm || type == TableNotifyNodeRemoved || type == TableNotifyDomainDeleted) {
        // These arrive on the command channel's worker: the view reacts on the
        // user-interface thread, from a copy, and the worker never waits for it.
        PostToView(type, data, length);
        return 1;
    }
    if (type == TableNotifyOnlineState && data && m_view) {
        m_view->OnPuOnlineState(*static_cast<const PuOnlineState*>(data));
        return 1;
    }
    if (type == TableNotifyDomainState && data && m_view) {
        m_view->OnChildDomainState(*static_cast<const ChildDomainState*>(data));
        return 1;
    }
    if (type != TableNotifyPeer) return 1;
    if (!data || flag != 0) return 1;
    // The hand-over to the e-map: start, text, location, end.
    auto* peer = static_cast<IZClientTable*>(data);
    peer->Notify(TableNotifyMapHandOver, nullptr, 0, 0);
    peer->Notify(TableNotifyMapHandOver, const_cast<wchar_t*>(m_handOverText.c_str()), Utf16Length(m_handOverText), 1);
    peer->Notify(TableNotifyMapHandOver, &m_handOverLocation, sizeof(m_handOverLocation), 2);
    return peer->Notify(TableNotifyMapHandOver, nullptr, 0, -1);
}

void CZRTVideoTable::PostToView(int type, const void* data, int length) {
    if (!data || length <= 0) return;
    // The view is looked for when the call runs: the host may have closed it by then.
    if (type == TableNotifyAlarm) {
        AlarmRecord alarm{};
        std::memcpy(&alarm, data, std::min(sizeof(alarm), static_cast<size_t>(length)));
        m_worker.Post([this, alarm] {
            if (m_view) m_view->OnAlarm(&alarm);
        });
    } else if (type == TableNotifyNodeRemoved) {
        NodeRemovedNotice notice{};
        std::memcpy(&notice, data, std::min(sizeof(notice), static_cast<size_t>(length)));
        const std::string nodeId = TextFromField(notice.nodeId, sizeof(notice.nodeId));
        const std::string domainId = TextFromField(notice.domainId, sizeof(notice.domainId));
        m_worker.Post([this, nodeId, domainId] {
            if (m_view) m_view->OnNodeRemoved(nodeId, domainId);
        });
    } else {
        const std::string domainId = TextFromField(static_cast<const char*>(data), static_cast<size_t>(length));
        m_worker.Post([this, domainId] {
            if (m_view) m_view->OnChildDomainDeleted(domainId);
        });
    }
}

int CZRTVideoTable::HandOverMapLocation(const std::wstring& text, const GuMapLocation& location) {
    m_handOverText.clear();
    std::memset(&m_handOverLocation, 0, sizeof(m_handOverLocation));
    for (const HostCallback& entry : m_callbacks) {
        if (entry.code != 1) continue;
        m_handOverText = text;
        m_handOverLocation = location;
        return entry.callback ? entry.callback(1, this, entry.user) : 0;
    }
    return 0;
}

int CZRTVideoTable::GetZoomState(HWND* window, int* count, HWND* render, RECT* areas) {
    if (!m_view) {
        if (window) *window = nullptr;
        return 0;
    }
    return m_view->ChannelDialogs().GetZoomState(window, count, render, areas);
}
