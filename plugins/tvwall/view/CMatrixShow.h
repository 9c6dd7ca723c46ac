#pragma once
// The display pane: the wall panel and the screen panel on top of each
// other, one of them shown.
#include <QWidget>

#include "plugins/tvwall/view/CScreenPanel.h"
#include "plugins/tvwall/view/CWallPanel.h"

class IWallView;

class CMatrixShow : public QWidget {
public:
    CMatrixShow(IWallView& view, QWidget* parent, WallPlayWndFactory playWnd);

    CWallPanel& Wall() { return *m_wall; }
    CScreenPanel& Screen() { return *m_screen; }
    // True: the wall (the screen panel forgets its screen); false: the wall panel's selected screen.
    void ShowWallPanel(bool wall);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CScreenPanel* m_screen;  // children
    CWallPanel* m_wall;
};
