#pragma once
// The recorded-video client table: the plug-in kit's frame with the playback
// view as its only child. The view follows visibility, link loss and the
// lock; Notify 102 sets how the view shows intercepted pictures.
#include <QPointer>
#include <string>

#include "plugins/hisvideo/view/CHisView.h"
#include "plugins/kit/CClientTableBase.h"

class CHisFrameWnd : public CClientTableBase {
public:
    // The play-window factory and the plug-in folder go to the view (see CHisView).
    explicit CHisFrameWnd(HisPlayWndFactory playWnd = nullptr, std::string pluginFolder = std::string());

    CHisView* View() const { return m_view; }

protected:
    QWidget* MakeView(CToolTipCtrl* tooltips) override;
    void OnViewCreated() override;
    void OnSession(const TableSession& session) override;
    void OnShutdown() override;
    int OnVisibility(intptr_t state) override;
    int OnLinkLost() override;
    void OnLockState(intptr_t unlocked) override;
    int OnNotify(int type, void* data, int length, int flag) override;

private:
    HisPlayWndFactory m_playWndFactory;
    std::string m_pluginFolder;
    QPointer<CHisView> m_view;  // owned by the kit's frame
};
