#pragma once
// The alarm ticker's client table: the plug-in kit's frame with the ticker bar
// as its only child. Alarms the host pushes (Notify 0) come from the command
// channel's side and join the bar on the user-interface thread; a click on
// the bar asks the host for the alarm tab, which comes back as Notify 1 with
// the alarm table, and the queued alarms go over to it newest first.
#include <QPointer>

#include "plugins/alarmtipbar/view/CTipbarView.h"
#include "plugins/kit/CClientTableBase.h"

class CAlarmTipbarTable : public CClientTableBase {
public:
    CTipbarView* View() const { return m_view; }

protected:
    QWidget* MakeView(CToolTipCtrl* tooltips) override;
    void OnSession(const TableSession& session) override;
    void OnShutdown() override;
    void OnPeerCallback(ClientTableCallback callback, void* user) override;
    bool IsPostedNotice(int type) const override;
    void OnPostedNotice(int type, const std::string& record) override;
    int OnNotify(int type, void* data, int length, int flag) override;

private:
    // The bar's click: the host's answer, true when it took the alarms.
    bool NotifyHostClick();
    void HandOverAlarms(IZClientTable* alarmTable);

    // The first peer callback the host gave; later ones are ignored.
    ClientTableCallback m_callback = nullptr;
    void* m_callbackUser = nullptr;
    QPointer<CTipbarView> m_view;  // owned by the kit's frame
};
