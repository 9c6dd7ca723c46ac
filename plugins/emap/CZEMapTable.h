#pragma once
// The e-map client table: the plug-in kit's frame with the e-map view as its
// only child. The host's alarms, online states and child-domain notices
// (types 0, 4, 6, 7) come on the command worker and reach the map windows on
// the user-interface thread, as copies; the live-video tab's hand-over
// (type 2) and the map preview (type 5) are answered at once.
#include <QPointer>

#include "plugins/emap/view/CZEMapView.h"
#include "plugins/kit/CClientTableBase.h"

class CZEMapTable : public CClientTableBase {
public:
    CZEMapView* View() const { return m_view; }

protected:
    QWidget* MakeView(CToolTipCtrl* tooltips) override;
    void OnSession(const TableSession& session) override;
    void OnShutdown() override;
    int OnVisibility(intptr_t state) override;
    int OnLinkLost() override;
    void OnLockState(intptr_t unlocked) override;
    bool IsPostedNotice(int type) const override;
    void OnPostedNotice(int type, const std::string& record) override;
    int OnNotify(int type, void* data, int length, int flag) override;

private:
    QPointer<CZEMapView> m_view;  // owned by the kit's frame
};
