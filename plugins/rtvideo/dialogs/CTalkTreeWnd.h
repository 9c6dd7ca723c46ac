#pragma once
// The talk manager's tree: the operator's domain with its areas and devices
// from the live view's device tree, each device with its talk state; its
// context menu opens and closes talks (one device or every device of an
// area) and chooses the device that is heard.
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

#include "plugins/rtvideo/models/TalkTree.h"

class CZTreeCtrl;
class IZLanguage;
class IZNodeTree;
class QTreeWidgetItem;
struct NodeInfo;

constexpr int kTalkTreeWndId = 13500;

class CTalkTreeWnd : public QWidget {
public:
    CTalkTreeWnd(IZLanguage* language, IZNodeTree* nodes, IZTalkManage* manage, CTalkTree::MediaUrlLookup lookup,
                 QWidget* parent);
    ~CTalkTreeWnd() override;

    // Loads the children of an area or domain item once.
    void LoadChildren(QTreeWidgetItem* item);
    // Runs a menu command on an item (an area's command on each of its devices).
    void RunCommand(unsigned command, QTreeWidgetItem* item);
    // Test seam: what the context menu offers instead of showing it.
    void SetMenuHook(std::function<void(const std::vector<TalkMenuEntry>&)> hook) { m_menuHook = std::move(hook); }
    void ShowMenu(QTreeWidgetItem* item, const QPoint& at);

    CZTreeCtrl* Tree() const { return m_tree.get(); }
    TalkTreeItem* ItemOf(QTreeWidgetItem* item) const;
    QTreeWidgetItem* FindItem(const char* id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static void OnChild(const NodeInfo* node, const char* idPath, const char* namePath, int user1, int user2);
    QTreeWidgetItem* Insert(QTreeWidgetItem* parent, const NodeInfo& node);
    void Refresh(QTreeWidgetItem* item);

    IZLanguage* m_language;
    IZNodeTree* m_nodes;
    CTalkTree m_talk;
    std::deque<TalkTreeItem> m_items;  // stable addresses: tree items keep their index
    std::unique_ptr<CZTreeCtrl> m_tree;
    std::vector<QIcon> m_pictures;
    std::function<void(const std::vector<TalkMenuEntry>&)> m_menuHook;
};
