/*
 * Passes the host's calls on to the map manager of the view that MakeView creates. Session,
 * visibility, link and lock changes are plain forwards. Notices take two paths: the types
 * IsPostedNotice accepts are unpacked from a copied record in OnPostedNotice, while OnNotify works
 * directly on the caller's buffer and can write its answer there. Apart from OnSession, the
 * handlers that use the view check it first.
 */
#include "plugins/emap/CZEMapTable.h"

#include <algorithm>
#include <cstring>

#include "common/StringUtil.h"
#include "plugins/api/ClientRecords.h"
#include "plugins/emap/view/CEMapManager.h"

namespace {

// The preview record of the live-video tab (196 bytes): the window to draw
// into, the channel and its domain; the e-map names the map and its area.
constexpr size_t kPreviewSize = 196;
// Offsets follow from the field sizes: two 32-byte ids at 4 and 36, then two 64-byte names at 68
// and 132, ending at 196.
constexpr size_t kPreviewGuId = 4;
constexpr size_t kPreviewDomainId = 36;
constexpr size_t kPreviewMapName = 68;
constexpr size_t kPreviewAreaName = 132;
constexpr size_t kPreviewNameSize = 64;

// Cuts the text to 63 so that the cleared field keeps a closing zero; a 70-byte name loses its
// last 7 bytes.
void PutName(char* field, const std::string& text) {
    const std::string cut = StrLeft(text, static_cast<int>(kPreviewNameSize - 1));
    std::memset(field, 0, kPreviewNameSize);
    std::memcpy(field, cut.data(), cut.size());
}

}  // namespace

QWidget* CZEMapTable::MakeView(CToolTipCtrl* tooltips) {
    m_view = new CZEMapView(tooltips, this);
    return m_view;
}

void CZEMapTable::OnSession(const TableSession& session) { m_view->Manager()->InitSession(session, HostSessionUser()); }

void CZEMapTable::OnShutdown() {
    if (m_view) m_view->Shutdown();
}

// Minimising arrives as a nonzero state, yet counts as hidden.
int CZEMapTable::OnVisibility(intptr_t state) {
    if (m_view) m_view->Manager()->SetShown(state != 0 && state != kSysCommandMinimise);
    return 0;
}

int CZEMapTable::OnLinkLost() {
    if (m_view) m_view->Manager()->FreeModelAndTree();
    return 0;
}

void CZEMapTable::OnLockState(intptr_t unlocked) {
    if (m_view) m_view->Manager()->EnablePopups(unlocked != 0);
}

// Must agree with the branches of OnPostedNotice: a type accepted only here would be dropped there
// without effect.
bool CZEMapTable::IsPostedNotice(int type) const {
    return type == TableNotifyAlarm || type == TableNotifyOnlineState || type == TableNotifyDomainDeleted ||
           type == TableNotifyDomainState;
}

void CZEMapTable::OnPostedNotice(int type, const std::string& record) {
    // The QPointer turns null once the view is destroyed, so a notice delivered after that is
    // dropped.
    if (!m_view) return;
    CEMapManager* manager = m_view->Manager();
    if (type == TableNotifyAlarm) {
        AlarmRecord alarm;
        if (CopyRecord(record, alarm)) manager->OnAlarmRecord(TextFromField(alarm.guId, sizeof alarm.guId));
    } else if (type == TableNotifyOnlineState) {
        PuOnlineState state;
        if (CopyRecord(record, state)) manager->OnOnlineState(state);
    } else if (type == TableNotifyDomainDeleted) {
        // A deleted domain shows as one gone off line, its items removed.
        ChildDomainState state{};
        state.kind = kDomainNodeKind;
        const std::string id = StrLeft(TextFromField(record.data(), record.size()), 31);
        // The copies bring no closing zero; the zeroed record supplies it.
        std::memcpy(state.nodeId, id.data(), id.size());
        std::memcpy(state.domainId, id.data(), id.size());
        state.childState = -1;
        manager->OnChildDomainState(state);
    } else if (type == TableNotifyDomainState) {
        ChildDomainState state;
        if (CopyRecord(record, state)) manager->OnChildDomainState(state);
    }
}

int CZEMapTable::OnNotify(int type, void* data, int length, int flag) {
    if (!m_view) return type == TableNotifyMapHandOver ? 0 : 1;
    if (type == TableNotifyMapHandOver) return m_view->Manager()->OnHandOver(flag, data, length);
    // The length check also covers the names written back below, which reach up to byte 196. A
    // shorter record is left untouched and still answered with 1.
    if (type == TableNotifyMapPreview && data && length >= static_cast<int>(kPreviewSize)) {
        auto* bytes = static_cast<char*>(data);
        uint32_t window = 0;
        // The handle travels as 32 bits and is widened to pointer size for the call.
        std::memcpy(&window, bytes, sizeof window);
        std::string mapName, areaName;
        m_view->Manager()->OnMapPreview(TextFromField(bytes + kPreviewGuId, 32),
                                        TextFromField(bytes + kPreviewDomainId, 32),
                                        reinterpret_cast<HWND>(static_cast<uintptr_t>(window)), mapName, areaName);
        // An empty name leaves the caller's bytes as they came.
        if (!mapName.empty()) PutName(bytes + kPreviewMapName, mapName);
        if (!areaName.empty()) PutName(bytes + kPreviewAreaName, areaName);
    }
    return 1;
}
