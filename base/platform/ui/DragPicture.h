#pragma once
// The picture that follows the mouse while a tree item is dragged: the item's
// icon and text as the tree draws them, held 8 pixels up and left of the
// pointer. The caller moves it with the mouse and drops it to end the drag.
#include <QLabel>
#include <QPoint>
#include <memory>

#include "common/ZevoExport.h"

class QTreeWidget;
class QTreeWidgetItem;

ZEVO_EXPORT std::unique_ptr<QLabel> ShowItemDragPicture(QTreeWidget& tree, QTreeWidgetItem* item, const QPoint& screen);
