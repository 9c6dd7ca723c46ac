#pragma once
// The TV-wall client table: the plug-in kit's frame with the wall tab as its
// only child. A lost CMS link empties the camera tree.
#include <QPointer>

#include "plugins/kit/CClientTableBase.h"
#include "plugins/tvwall/view/CTVWallView.h"

class CTVWallTable : public CClientTableBase {
public:
    // The play-window factory goes to the screen panel (null: the library beside the plug-in).
    explicit CTVWallTable(WallPlayWndFactory playWnd = nullptr);

    CTVWallView* View() const { return m_view; }

protected:
    QWidget* MakeView(CToolTipCtrl* tooltips) override;
    void OnSession(const TableSession& session) override;
    void OnShutdown() override;
    int OnLinkLost() override;
    // The host's keyboard button: the serial-port dialog.
    void OnKeyboard() override;
    // The serial-port dialog follows the tab: shown or hidden, enabled or locked.
    int OnVisibility(intptr_t state) override;
    void OnLockState(intptr_t unlocked) override;

private:
    WallPlayWndFactory m_playWnd;
    QPointer<CTVWallView> m_view;  // owned by the kit's frame
};
