/*
 * Renders the item's rectangle from the tree's viewport into a pixmap and shows it in a frameless
 * label the caller owns.
 */
#include "platform/ui/DragPicture.h"

#include <QPixmap>
#include <QRegion>
#include <QTreeWidget>

std::unique_ptr<QLabel> ShowItemDragPicture(QTreeWidget& tree, QTreeWidgetItem* item, const QPoint& screen) {
    const QRect itemRect = tree.visualItemRect(item);
    // A hidden item has an empty rectangle; 16 by 16 transparent pixels stand in for it.
    QPixmap picture(itemRect.size().isEmpty() ? QSize(16, 16) : itemRect.size());
    picture.fill(Qt::transparent);
    tree.viewport()->render(&picture, QPoint(), QRegion(itemRect));
    auto label = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPixmap(picture);
    label->adjustSize();
    label->move(screen - QPoint(8, 8));
    label->show();
    return label;
}
