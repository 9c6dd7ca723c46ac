#pragma once
// The alarm tab's client table: the plug-in kit's frame with the alarm view
// as its only child. Notify 0 is the ticker's hand-over (on the
// user-interface thread, inside the host's callback); the host's Control
// codes change nothing here.
#include <QPointer>

#include "plugins/alarmevent/view/CAlarmView.h"
#include "plugins/kit/CClientTableBase.h"

class CAlarmEventTable : public CClientTableBase {
public:
    CAlarmView* View() const { return m_view; }

protected:
    QWidget* MakeView(CToolTipCtrl* tooltips) override;
    void OnSession(const TableSession& session) override;
    void OnShutdown() override;
    int OnNotify(int type, void* data, int length, int flag) override;

private:
    QPointer<CAlarmView> m_view;  // owned by the kit's frame
};
