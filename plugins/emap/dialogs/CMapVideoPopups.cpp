#include "plugins/emap/dialogs/CMapVideoPopups.h"

#include "common/StringUtil.h"
#include "plugins/emap/dialogs/CPlayDetailDlg.h"
#include "plugins/emap/models/MapViewMath.h"

#include <QPointer>
#include <QWidget>
#include <vector>

namespace {

RECT ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

CMapVideoPopups::CMapVideoPopups(QWidget& layer, PopupPlayWndFactory playWnd)
    : m_layer(layer), m_playWnd(std::move(playWnd)) {}

CMapVideoPopups::~CMapVideoPopups() { CloseAll(); }

CPlayVideoDlg* CMapVideoPopups::Find(const std::string& popupKey) const {
    const auto found = m_popups.find(popupKey);
    return found == m_popups.end() ? nullptr : found->second.data();
}

CPlayVideoDlg* CMapVideoPopups::Open(const MapVideoRequest& request, IZevoCommand* command,
                                     const std::string& sessionId) {
    if (CPlayVideoDlg* open = Find(request.popupKey)) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        const QPointer<CPlayVideoDlg> asking(open);
        if (StrCompareNoCase(open->GetPlayKey(), request.playKey) != 0)
            open->ReplayPopup(command, sessionId, request.playKey, request.domainId, request.domainPath);
        return asking.data();  // null when it closed during the wait
    }
    m_popups.erase(request.popupKey);                             // one the layer took down with it
    auto* popup = new CPlayVideoDlg(*this, &m_layer, m_playWnd);  // the layer's child; deletes itself once closed
    popup->SetPopupKey(request.popupKey);
    const QPointer<CPlayVideoDlg> asking(popup);
    popup->MediaQuery(command, sessionId, request.playKey, request.domainId, request.domainPath);
    // The layer (and the pop-up, its child) may have closed during the wait;
    // while the pop-up lives, so do the layer and this list.
    if (!asking) return nullptr;
    popup->SetCaption(QString::fromStdString(request.name));

    std::vector<RECT> open;
    for (const auto& each : m_popups)
        if (each.second) open.push_back(ToRect(each.second->geometry()));
    const RECT layer = ToRect(QRect(m_layer.mapToGlobal(QPoint(0, 0)), m_layer.size()));
    const RECT place = MapViewMath::PlacePopup(layer, open, m_popupSize);
    // Placed before it shows: the window manager then maps it there rather than where it likes.
    popup->setGeometry(place.left, place.top, place.right - place.left, place.bottom - place.top);
    popup->show();
    m_popups[request.popupKey] = popup;
    return popup;
}

void CMapVideoPopups::CloseAll() {
    delete m_detail.data();
    // Taken out first: a closing pop-up must find no table to edit.
    const auto popups = std::move(m_popups);
    m_popups.clear();
    for (const auto& each : popups)
        if (each.second) each.second->CloseByOwner();
}

void CMapVideoPopups::ShowAll(bool show) {
    for (const auto& each : m_popups)
        if (each.second) each.second->setVisible(show);
    if (m_detail) m_detail->setVisible(show);
}

void CMapVideoPopups::EnableAll(bool enable) {
    for (const auto& each : m_popups)
        if (each.second) each.second->setEnabled(enable);
    if (m_detail) m_detail->setEnabled(enable);
}

void CMapVideoPopups::OnPopupClosed(CPlayVideoDlg& popup) {
    const auto found = m_popups.find(popup.GetPopupKey());
    if (found != m_popups.end() && found->second == &popup) m_popups.erase(found);
}

void CMapVideoPopups::ShowPlayDetail(CPlayVideoDlg& popup, const std::string& playKey, const QString& channelName) {
    const QString key = QString::fromStdWString(AnsiToWide(playKey));
    if (!m_detail) {
        auto* detail = new CPlayDetailDlg(&popup);  // the pop-up's child: it goes with it
        detail->SetDetailTexts(key, channelName);
        const QRect around = popup.geometry();
        detail->move(around.center() - QPoint(detail->width() / 2, detail->height() / 2));
        m_detail = detail;
    }
    m_detail->UpdateDetailTexts(key, channelName);
    m_detail->show();
    m_detail->raise();
}
