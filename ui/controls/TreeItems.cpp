/*
 * Fills in a tree item completely before attaching it; from then on its parent item or the tree
 * owns it.
 */
#include "controls/TreeItems.h"

#include <QTreeWidget>

QTreeWidgetItem* InsertTreeItem(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, const QVariant& id,
                                const std::function<void(QTreeWidgetItem*)>& look) {
    auto* item = new QTreeWidgetItem();
    item->setText(0, text);
    item->setData(0, Qt::UserRole, id);
    // Called unconditionally, so an empty function throws std::bad_function_call.
    look(item);
    if (parent) {
        parent->addChild(item);
    } else {
        tree->addTopLevelItem(item);
    }
    return item;
}
