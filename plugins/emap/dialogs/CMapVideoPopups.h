#pragma once
// The open live-video pop-ups of a map layer, by pop-up key (the GU id
// followed by the domain id): opened on the layer's request, brought forward
// and re-aimed when asked for again, all closed when the map changes or the
// tab goes. The play detail dialog is one for all of them.
#include "plugins/emap/dialogs/CPlayDetailDlg.h"
#include "plugins/emap/dialogs/CPlayVideoDlg.h"
#include "plugins/emap/dialogs/IPlayVideoOwner.h"
#include "plugins/emap/models/MapVideoRequest.h"

#include <QPointer>
#include <map>
#include <string>

class IZevoCommand;
class QWidget;

class CMapVideoPopups : public IPlayVideoOwner {
public:
    // The pop-ups stand over `layer` (their parent) and play through `playWnd`'s play windows.
    explicit CMapVideoPopups(QWidget& layer, PopupPlayWndFactory playWnd = nullptr);
    ~CMapVideoPopups() override;
    CMapVideoPopups(const CMapVideoPopups&) = delete;
    CMapVideoPopups& operator=(const CMapVideoPopups&) = delete;

    // Opens the pop-up of `request` (its media URL asked on the session's
    // channel as the session's user), or restores and raises the open one and
    // re-aims it when its play key changed. Returns the pop-up.
    CPlayVideoDlg* Open(const MapVideoRequest& request, IZevoCommand* command, const std::string& sessionId);
    // Closes every pop-up and the detail dialog, without closing notices.
    void CloseAll();
    // Shows or hides every pop-up and the detail dialog (the tab shown or hidden).
    void ShowAll(bool show);
    // Enables or disables them (the client locked or unlocked).
    void EnableAll(bool enable);

    CPlayVideoDlg* Find(const std::string& popupKey) const;
    size_t Count() const { return m_popups.size(); }
    CPlayDetailDlg* Detail() const { return m_detail; }

    void OnPopupClosed(CPlayVideoDlg& popup) override;
    void ShowPlayDetail(CPlayVideoDlg& popup, const std::string& playKey, const QString& channelName) override;

private:
    QWidget& m_layer;
    PopupPlayWndFactory m_playWnd;
    std::map<std::string, QPointer<CPlayVideoDlg>> m_popups;
    QPointer<CPlayDetailDlg> m_detail;
    SIZE m_popupSize{182, 170};
};
