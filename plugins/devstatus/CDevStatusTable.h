#pragma once
// The device-status client table: the plug-in kit's frame with the
// device-status view as its only child. Online-state and child-domain
// notices reach the view on the user-interface thread, as copies.
#include <QPointer>

#include "plugins/devstatus/view/CDevStatusView.h"
#include "plugins/kit/CClientTableBase.h"

class CDevStatusTable : public CClientTableBase {
public:
    CDevStatusView* View() const { return m_view; }

protected:
    QWidget* MakeView(CToolTipCtrl* tooltips) override;
    void OnSession(const TableSession& session) override;
    void OnShutdown() override;
    bool IsPostedNotice(int type) const override;
    void OnPostedNotice(int type, const std::string& record) override;

private:
    QPointer<CDevStatusView> m_view;  // owned by the kit's frame
};
