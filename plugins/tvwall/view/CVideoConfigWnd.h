#pragma once
// The camera page of the right pane: the organisation's device tree. While
// the screen panel shows a screen, the tree's clicks and drags go to it, so
// cameras can be dragged onto its cells.
#include <QWidget>

#include "platform/ui/MessageHandler.h"

class IWallView;
class IZNodeTree;

class CVideoConfigWnd : public QWidget, public IMessageHandler {
public:
    CVideoConfigWnd(IWallView& view, QWidget* parent);

    IZNodeTree* Tree() const { return m_tree; }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    IWallView& m_view;
    IZNodeTree* m_tree;  // its window is a child of this page
};
