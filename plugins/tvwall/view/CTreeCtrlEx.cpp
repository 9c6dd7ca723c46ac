/*
 * Runs a tree that does its own mouse work: the mouse handlers do not call QTreeWidget's, so
 * selecting, expanding and dragging happen only as coded here. Steps go to the parent through
 * Report, a synchronous message whose answer matters when a drag begins. A drag moves through
 * shared state: a left press on an item sets m_pressed, a long enough move asks the parent and
 * sets m_dragging or m_dragRefused, and the release ends the drag and reports the drop. Items
 * carry an integer under a role of their own, and parents use that integer to find them again.
 */
#include "plugins/tvwall/view/CTreeCtrlEx.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <vector>

#include "controls/SkinImage.h"
#include "palette/WallPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/DragPicture.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

namespace {

constexpr int kDataRole = Qt::UserRole + 1;

}  // namespace

CTreeCtrlEx::CTreeCtrlEx(int controlId, QWidget* parent) : QTreeWidget(parent) {
    SetDlgCtrlID(this, controlId);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setIndentation(16);
    // Lets Qt measure one row and use its height for all; this holds because the items share one
    // font, one icon and the style's minimum height.
    setUniformRowHeights(true);
    // Rows 8 pixels taller than the default; the face of the tree pictures.
    setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(233,232,232); color: black; }"
                                 "QTreeWidget::item { min-height: %1px; }")
                      .arg(fontMetrics().height() + 8));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(false);
}

// An item takes a copy of the icon when it is inserted, so call this before filling the tree;
// items already there keep their old picture.
void CTreeCtrlEx::AddImages(const char* normalName, const char* selectedName) {
    const QImage normal = LoadSkinImageOnGround(normalName ? normalName : "", WallPalette::kTreeFace);
    if (normal.isNull()) return;
    m_icon = QIcon(QPixmap::fromImage(normal));
    if (!selectedName) return;
    const QImage selected = LoadSkinImageOnGround(selectedName, WallPalette::kTreeFace);
    if (!selected.isNull()) m_icon.addPixmap(QPixmap::fromImage(selected), QIcon::Selected);
}

QTreeWidgetItem* CTreeCtrlEx::InsertRoot(const std::string& text, int data) {
    if (text.empty()) return nullptr;
    auto* item = new QTreeWidgetItem(this, QStringList(QString::fromStdString(text)));
    item->setIcon(0, m_icon);
    item->setData(0, kDataRole, data);
    // A new root shows an expand button although it has no children yet, so a click on it can ask
    // the parent to fill it. InsertChild and SetNoChildren replace this policy.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// With an empty caption there is no root, and InsertChild then adds nothing, so the tree stays
// empty.
void CTreeCtrlEx::ShowLoading(const std::string& caption, const std::string& text) {
    DeleteAllItems();
    QTreeWidgetItem* top = InsertRoot(caption, 0);
    InsertChild(text, kTreeExLoadingData, top);
    if (top) top->setExpanded(true);
}

QTreeWidgetItem* CTreeCtrlEx::InsertChild(const std::string& text, int data, QTreeWidgetItem* parent) {
    if (!parent) return nullptr;
    auto* item = new QTreeWidgetItem(parent, QStringList(QString::fromStdString(text)));
    item->setIcon(0, m_icon);
    item->setData(0, kDataRole, data);
    // From the first child on, the button follows the real child count and goes when the last
    // child goes.
    parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return item;
}

// Not final: a later InsertChild under the item brings the button back.
void CTreeCtrlEx::SetNoChildren(QTreeWidgetItem* item) {
    if (item) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void CTreeCtrlEx::SetItemTextByData(const std::string& text, int data) {
    if (QTreeWidgetItem* item = FindItemByData(data)) item->setText(0, QString::fromStdString(text));
}

// The order matters: EndDrag still needs m_pressed to take the highlight off, and the pointer must
// be cleared before clear() deletes its item. The parent gets no drop report for a drag ended this
// way.
void CTreeCtrlEx::DeleteAllItems() {
    if (m_dragging) EndDrag();
    m_pressed = nullptr;
    clear();
}

int CTreeCtrlEx::ItemData(const QTreeWidgetItem* item) { return item ? item->data(0, kDataRole).toInt() : -1; }

QTreeWidgetItem* CTreeCtrlEx::FindItemByData(int data, QTreeWidgetItem* start) const {
    // A stack of our own: long lists never deepen the call stack.
    std::vector<QTreeWidgetItem*> pending;
    if (start) {
        pending.push_back(start);
    } else {
        // Pushed in reverse, so the first item is popped first. With roots A and B, A is tested,
        // then A's children, and B only after them.
        for (int i = topLevelItemCount() - 1; i >= 0; --i) pending.push_back(topLevelItem(i));
    }
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        if (ItemData(item) == data) return item;
        for (int i = item->childCount() - 1; i >= 0; --i) pending.push_back(item->child(i));
    }
    return nullptr;
}

void CTreeCtrlEx::SelectItemEx(QTreeWidgetItem* item) {
    if (!item) return;
    setCurrentItem(item);
    // Current and selected are separate states in Qt: keyboard steps start from the current item,
    // the highlight shows the selected one. Both calls keep them together.
    item->setSelected(true);
}

// Gives back the parent's answer. Without a parent it is 0, which mouseMoveEvent takes as a
// refused drag.
intptr_t CTreeCtrlEx::Report(int32_t code, const QTreeWidgetItem* item, int32_t hit, const QPoint& global) {
    TreeExNotify record{code, ItemData(item), hit, global.x(), global.y(), 0};
    QWidget* owner = parentWidget();
    if (!owner) return 0;
    return SendMessage(WindowHandle(owner), WM_TREEEX_NOTIFY, reinterpret_cast<WPARAM>(WindowHandle(this)),
                       reinterpret_cast<LPARAM>(&record));
}

// Tests only the horizontal band, one indentation wide. For a row whose content starts at x = 32,
// with an indentation of 16, x from 16 to 31 is on the button and 32 is on the item.
bool CTreeCtrlEx::OnExpandButton(const QPoint& at, const QTreeWidgetItem* item) const {
    if (!item) return false;
    const QRect row = visualItemRect(item);
    // The button sits in the indentation left of the item's picture.
    return at.x() < row.left() && at.x() >= row.left() - indentation();
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(at);
    const QPoint global = event->globalPosition().toPoint();
    if (event->button() == Qt::RightButton) {
        if (!item) return;  // empty space reports nothing
        SelectItemEx(item);
        Report(kTreeExRightClick, item, -1, global);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (item && OnExpandButton(at, item)) {
        SelectItemEx(item);
        // Reported before the toggle, so the parent can insert the children first and the opening
        // item already shows them. m_pressed is not set here, so moving on from the button arms no
        // drag.
        Report(kTreeExClick, item, kTreeExHitButton, global);
        item->setExpanded(!item->isExpanded());
        return;
    }
    if (!item) return;
    // Read before SelectItemEx makes the item current; afterwards it would be true for every
    // click.
    const bool wasCurrent = currentItem() == item;
    SelectItemEx(item);
    m_pressed = item;
    m_pressAt = at;
    // Each press may ask the parent again, even if the last drag was refused.
    m_dragRefused = false;
    Report(kTreeExClick, item, kTreeExHitItem, global);
    // A second click on the leaf that is already current gives only the click report.
    if (!wasCurrent && item->childCount() == 0) {
        Report(kTreeExLeafSelected, item, -1, global);
    }
}

void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !m_pressed) return;
    const QPoint global = event->globalPosition().toPoint();
    if (!m_dragging) {
        // The distance is the sum of both axes: with a start distance of 10, moving 6 right and 4
        // down is enough. After a refusal the parent is not asked again until the next press.
        if (m_dragRefused ||
            (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        // The parent names the drop target, or refuses with 0.
        m_dragging = Report(kTreeExBeginDrag, m_pressed, -1, global) != 0;
        m_dragRefused = !m_dragging;
        if (m_dragging) {
            setCursor(Qt::DragMoveCursor);
            m_picture = ShowItemDragPicture(*this, m_pressed, global);
            SetDropHighlight(m_pressed, true);
        }
        // The move that starts the drag reports only the beginning; drag moves follow from the
        // next one.
        return;
    }
    // Hidden while the parent looks under the pointer, so it finds its own window there.
    if (m_picture) {
        m_picture->hide();
        m_picture->move(global - QPoint(8, 8));
    }
    Report(kTreeExDragMove, m_pressed, -1, global);
    // Both are tested again because the parent may have emptied the tree during the report, which
    // ends the drag and drops the picture.
    if (m_picture && m_dragging) m_picture->show();
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging && event->button() == Qt::LeftButton) {
        // The drag is taken down before the report, so the parent sees no picture under the
        // pointer and may rebuild the tree. A drag already ended by DeleteAllItems reports no
        // drop.
        EndDrag();
        QTreeWidgetItem* dragged = m_pressed;
        m_pressed = nullptr;
        Report(kTreeExDrop, dragged, -1, event->globalPosition().toPoint());
        return;
    }
    m_pressed = nullptr;
}

// m_pressed must still point to a live item here; both callers clear it only afterwards.
void CTreeCtrlEx::EndDrag() {
    m_dragging = false;
    unsetCursor();
    m_picture.reset();
    SetDropHighlight(m_pressed, false);
}

void CTreeCtrlEx::SetDropHighlight(QTreeWidgetItem* item, bool on) {
    if (!item) return;
    if (on) {
        item->setBackground(0, palette().brush(QPalette::Active, QPalette::Highlight));
        item->setForeground(0, palette().brush(QPalette::Active, QPalette::HighlightedText));
    } else {
        // Empty brushes remove the item's own colours, so the style's colours show again.
        item->setBackground(0, QBrush());
        item->setForeground(0, QBrush());
    }
}

void CTreeCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidgetItem* item = currentItem();
    if (!item || event->button() != Qt::LeftButton) return;
    // The first press has already toggled the item, so the second one only scrolls to it; toggling
    // here would undo the first.
    if (OnExpandButton(event->position().toPoint(), item)) {
        scrollToItem(item);
        return;
    }
    Report(kTreeExDoubleClick, item, -1, event->globalPosition().toPoint());
}

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event) {
    QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* after = currentItem();
    // A leaf selected by keyboard is reported like one clicked.
    if (after && after != before && after->childCount() == 0) {
        // A key has no pointer position of its own, so the middle of the row stands in for it.
        const QPoint global = viewport()->mapToGlobal(visualItemRect(after).center());
        Report(kTreeExLeafSelected, after, -1, global);
    }
}
