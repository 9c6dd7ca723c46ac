/*
 * Hosts the device tree as a page, keeps it at the page's size and passes its notices to the
 * screen panel while that panel is visible.
 */
#include "plugins/tvwall/view/CVideoConfigWnd.h"

#include <QAbstractItemView>

#include "nodetree/IZNodeTree.h"
#include "platform/ui/WindowHandle.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/view/CScreenPanel.h"

namespace {
constexpr UINT kTreeControlId = 6321;
}

CVideoConfigWnd::CVideoConfigWnd(IWallView& view, QWidget* parent)
    : QWidget(parent), m_view(view), m_tree(ZevoCreateNodeTree()) {
    if (!m_tree) return;
    const RECT empty{0, 0, 0, 0};
    // Any result but 0 counts as failure; the pointer becomes null, which resizeEvent checks
    // before it uses the tree.
    if (m_tree->Create(WindowHandle(this), &empty, kTreeControlId) != 0) {
        m_tree = nullptr;
        return;
    }
    m_tree->SetNotifyWindow(WindowHandle(this));
    // The tree window and the list inside it carry the page's name.
    const QString name = QString::fromStdString(view.Text("TVWall", "camera_tree"));
    if (QWidget* window = WidgetFromHandle(m_tree->GetHwnd())) {
        window->setAccessibleName(name);
        for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>())
            if (list->accessibleName().isEmpty()) list->setAccessibleName(name);
    }
}

void CVideoConfigWnd::resizeEvent(QResizeEvent*) {
    if (!m_tree) return;
    if (QWidget* window = WidgetFromHandle(m_tree->GetHwnd())) window->setGeometry(rect());
}

LRESULT CVideoConfigWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_NODETREE_NOTIFY || !wParam) return 0;
    // The record comes in wParam and the tree in lParam, unlike WM_TREEEX_NOTIFY, whose record is
    // in lParam.
    auto* notice = reinterpret_cast<NodeTreeNotify*>(wParam);
    CScreenPanel& panel = m_view.ScreenPanel();
    if (panel.isHidden()) return 0;
    // Reset before the panel sees the notice, so a double click, which stops here, leaves with
    // result 0.
    notice->result = 0;
    if (notice->event == kNodeTreeDoubleClick) return 0;
    return panel.OnNodeTreeNotify(*notice, reinterpret_cast<IZNodeTree*>(lParam));
}
