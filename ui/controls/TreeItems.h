#pragma once
// Adding an item to a tree window: its text, its id in column 0's
// Qt::UserRole data (where FindItemFrom looks), its look set before it joins
// the tree, then added under its parent, or at the top without one.
#include <functional>

class QString;
class QTreeWidget;
class QTreeWidgetItem;
class QVariant;

QTreeWidgetItem* InsertTreeItem(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, const QVariant& id,
                                const std::function<void(QTreeWidgetItem*)>& look);
