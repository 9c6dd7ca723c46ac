#pragma once
// Walking a device tree window in tests: every level opened as the operator
// would open it, and a node of the shared model found by its id text.
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <string>

#include "common/StringUtil.h"
#include "nodetree/IZNodeTree.h"
#include "platform/ui/WindowHandle.h"

// Expands every item until none is left closed, so every level is loaded.
// False when the tree has no window.
inline bool ExpandAllNodes(IZNodeTree* tree) {
    QWidget* window = tree ? WidgetFromHandle(tree->GetHwnd()) : nullptr;
    auto* items = window ? window->findChild<QTreeWidget*>() : nullptr;
    if (!items) return false;
    for (bool grew = true; grew;) {
        grew = false;
        for (QTreeWidgetItemIterator it(items); *it; ++it) {
            if (!(*it)->isExpanded()) {
                (*it)->setExpanded(true);
                grew = true;
            }
        }
    }
    return true;
}

// The node whose id text is `id`, searched below the root domain; a cleared
// record (nodeId 0) when there is none.
inline NodeInfo FindNodeById(IZNodeTree* tree, const std::string& id) {
    NodeInfo found{};
    std::function<bool(int)> visit = [&](int nodeId) {
        for (int child = tree->GetFirstChildId(nodeId); child > 0; child = tree->GetNextSiblingId(child)) {
            NodeInfo info{};
            if (tree->GetNodeInfo(child, &info) && TextFromField(info.id, sizeof info.id) == id) {
                found = info;
                return true;
            }
            if (visit(child)) return true;
        }
        return false;
    };
    visit(1);
    return found;
}
