#pragma once
// The device tree window of the recorded-video tab: a small borderless window
// with a refresh button over a device tree. A video channel selected in the
// tree goes, with its device, to the search panel. The window is moved by its
// caption and sized by its edges through the window system.
#include <QImage>
#include <QRect>

#include "common/WinTypes.h"
#include "controls/CZPublicDlg.h"
#include "nodetree/NodeInfo.h"

class CImgButton;
class CVideoDevDlg;
class IHisView;
class IZNodeTree;

constexpr int IDC_DEVTREE_REFRESH = 1133;
constexpr int IDC_DEVTREE_TREE = 2001;

class CDevTreeDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 26002;

    // The tree window is made at once, so the view can hand it the session
    // before the window is first shown. `tree` (its window is its owner) is
    // made by ZevoNodeTree when null.
    CDevTreeDlg(IHisView& view, QWidget* parent, CVideoDevDlg* searchPanel = nullptr, IZNodeTree* tree = nullptr);

    IZNodeTree* Tree() const { return m_tree; }

    bool OnInitDialog() override;
    // The tree's notices and the refresh command.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Where the tree and the button lie (the window's coordinates).
    QRect TreeRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    LRESULT OnTreeNotify(NodeTreeNotify* notify);
    void LayoutChildren();
    int HitAt(const QPoint& point) const;

    IHisView& m_view;
    CVideoDevDlg* m_searchPanel;
    IZNodeTree* m_tree;
    CImgButton* m_refresh = nullptr;
    QImage m_left, m_top, m_bottom, m_right;
};
