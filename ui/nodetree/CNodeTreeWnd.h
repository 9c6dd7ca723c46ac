#pragma once
// The tree window: one tree control over the shared node model. Each item's
// data is its node's nodeId; every node is read from the model when needed.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "controls/CTreeWndBase.h"
#include "nodetree/IZNodeTree.h"
#include "nodetree/models/CManageNodeTreeWnd.h"
#include "palette/Palette.h"

class CZTreeCtrl;
class QLabel;
class QTreeWidgetItem;

class CNodeTreeWnd : public QWidget, public IZNodeTree, public INodeModelListener, public CTreeWndBase {
public:
    static constexpr int kTreeId = 110;

    CNodeTreeWnd();
    ~CNodeTreeWnd() override;

    // IZNodeTree
    void Init(IZevoCommand* command, const char* sessionId, const char* rootAreaId, const char* rootAreaName) override;
    void SetShowOptions(int expandOffline, int videoOnly) override;
    int Create(HWND parent, const RECT* rect, UINT id) override;
    void Reserved() override {}
    HWND SetNotifyWindow(HWND window) override;
    HWND GetHwnd() override;
    void SetNotifyMessage(UINT message) override { UseNotifyMessage(message); }
    void SetBackColor(COLORREF colour) override { m_backColour = colour; }
    void SetReservedFlag(int) override {}
    int GetNodeInfo(int nodeId, NodeInfo* out) override;
    int GetParentId(int nodeId) override;
    int GetFirstChildId(int nodeId) override;
    int GetNextSiblingId(int nodeId) override;
    void Reload() override;
    void SetTransport(int nodeId, int value) override;
    void SetStreamLevel(int nodeId, int value) override;
    int Clear() override;
    int RemoveNode(const char* id, const char* domainId, NodeInfo* out) override;
    int SetNodeState(const char* id, const char* domainId, int state, NodeInfo* out) override;
    void LocateNode(const char* domainId, const char* domainRoute, int unused, std::wstring path) override;
    void SetQueryMode(int mode) override;
    int GetSelectedNode(NodeInfo* out) override;
    void EnumChannels(const NodeInfo* node, NodeEnumCallback callback, int user1, int user2) override;
    void SetLabelMode(int mode, const char* text, int refresh) override;
    void GetRootNode(NodeInfo* out) override;
    int EnumChildren(int nodeId, int skip, NodeEnumCallback callback, int user1, int user2) override;
    int SetText(const char* text, int type) override;
    int UpdateNodeState(NodeInfo* info) override;

    // INodeModelListener
    void OnNodeTreeRebuild() override;
    void OnNodeChanged(const NodeInfo& node) override;
    void OnNodeRemoved(const NodeInfo& node) override;

    CZTreeCtrl* Tree() const { return m_tree; }
    // The item showing the node, searched as the model's notices search it.
    QTreeWidgetItem* FindItem(int32_t nodeId, QTreeWidgetItem* start = nullptr) const;
    // Fills the item's branch from the model (the operator's expand).
    void PopulateItem(QTreeWidgetItem* item, bool expand);
    using CTreeWndBase::IsDragging;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildImageList();
    int PictureOf(const NodeInfo& node) const;
    QString LabelOf(const NodeInfo& node, bool withNumber) const;
    void InsertChild(QTreeWidgetItem* parent, const ModelNode& node);
    void ShowExpandButton(QTreeWidgetItem* item, bool show);
    void SetItemLook(QTreeWidgetItem* item, const NodeInfo& node, bool withNumber);
    void RemoveChildItems(QTreeWidgetItem* item);
    int32_t NodeIdOf(const QTreeWidgetItem* item) const;
    NodeInfo NodeOf(const QTreeWidgetItem* item) const;
    void SelectItem(QTreeWidgetItem* item);
    void FillBranch(QTreeWidgetItem* item);
    bool SelectTarget(const char* domainId, const std::string& targetId, const ModelNode* found);

    int32_t Notify(int32_t event, const NodeInfo& node, const QPoint& screen);
    void OnSelectionChanged();
    void OnMousePress(QMouseEvent* event);
    void OnMouseRelease(QMouseEvent* event);
    void OnDoubleClick(QMouseEvent* event);

    // CTreeWndBase: the drag's notices.
    int32_t BeginDragNotice(QTreeWidgetItem* item, const QPoint& screen) override;
    void DragMoveNotice(const QPoint& screen) override;
    void DropNotice(const QPoint& screen) override;
    void DragAsked(QTreeWidgetItem* item) override;

    CZTreeCtrl* m_tree = nullptr;
    COLORREF m_backColour = Palette::kTreeFace;
    std::vector<QImage> m_pictures;
    NodeInfo m_dragNode{};  // the node being dragged
    QTreeWidgetItem* m_rootItem = nullptr;
    CManageNodeTreeWnd* m_model = nullptr;
    int m_expandOffline = 0;
    int m_videoOnly = 0;
    int m_labelMode = 0;
    bool m_created = false;
    // Mouse state on the tree: where it was last seen, whether the left button went down on the selected item.
    QPoint m_mousePos{-1, -1};
    bool m_mouseInside = false;
    bool m_pressedSelected = false;
    // While a node is located, the selection is the located node, whatever the mouse rests on.
    bool m_locating = false;
};
