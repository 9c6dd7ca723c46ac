/*
 * Runs the mouse gesture that drags a tree item and passes notices to the owner's window. The
 * derived class feeds it in order: NoteLeftPress, TrackMove for the moves, DropAt on the release.
 * A non-null m_picture is what marks a drag as running. The item pointers are raw, so ForgetItem
 * or ForgetItems has to be called when items leave the tree.
 */
#include "controls/CTreeWndBase.h"

#include <QApplication>
#include <QLabel>
#include <QTreeWidget>

#include <vector>

#include "platform/ui/DragPicture.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

CTreeWndBase::CTreeWndBase(UINT notifyMessage, bool pictureNeedsTarget)
    : m_notifyMessage(notifyMessage), m_pictureNeedsTarget(pictureNeedsTarget) {}

CTreeWndBase::~CTreeWndBase() = default;

HWND CTreeWndBase::ReplaceNotifyWindow(HWND window) {
    HWND previous = m_notifyWindow;
    m_notifyWindow = window;
    return previous;
}

bool CTreeWndBase::SendNotice(QWidget* fallback, void* notice, LPARAM self) {
    HWND target = m_notifyWindow ? m_notifyWindow : WindowHandle(fallback);
    if (!target) return false;
    SendMessage(target, m_notifyMessage, reinterpret_cast<WPARAM>(notice), self);
    return true;
}

void CTreeWndBase::NoteLeftPress(QTreeWidgetItem* item, const QPoint& viewportPos) {
    m_pressPos = viewportPos;
    m_pressItem = item;
}

bool CTreeWndBase::OnExpandButton(QTreeWidgetItem* item, const QPoint& viewportPos) const {
    // The item's rectangle starts after its indentation, so a press anywhere left of it counts as
    // the expand button.
    return item && m_dragTree && viewportPos.x() < m_dragTree->visualItemRect(item).left();
}

bool CTreeWndBase::TrackMove(const QPoint& viewportPos, const QPoint& screen, Qt::MouseButtons buttons) {
    if (m_picture) {
        if (!m_pictureNeedsTarget || (m_dropTarget && IsWindow(m_dropTarget))) m_picture->move(screen - QPoint(8, 8));
        // Hidden while the owner looks under the mouse, so it finds its own window there.
        m_picture->hide();
        DragMoveNotice(screen);
        // The owner's code runs inside the notice and may end the drag, which frees the picture;
        // hence the second test.
        if (m_picture) m_picture->show();
        return true;
    }
    if ((buttons & Qt::LeftButton) && m_pressItem && !OnExpandButton(m_pressItem, m_pressPos) &&
        (viewportPos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        QTreeWidgetItem* item = m_pressItem;
        // Cleared before the owner is asked, so one press asks once at most, even when the answer
        // is a refusal.
        m_pressItem = nullptr;
        // The drag starts from the press point, not from where the mouse is by now.
        BeginDrag(item, m_pressPos);
    }
    return false;
}

void CTreeWndBase::BeginDrag(QTreeWidgetItem* item, const QPoint& viewportPos) {
    const QPoint screen = m_dragTree->viewport()->mapToGlobal(viewportPos);
    const int32_t result = BeginDragNotice(item, screen);
    if (result != 0) {
        m_dropTarget = reinterpret_cast<HWND>(static_cast<intptr_t>(result));
        m_dragItem = item;
        m_picture = ShowItemDragPicture(*m_dragTree, item, screen);
        m_dragTree->viewport()->grabMouse();
    }
    DragAsked(item);
}

bool CTreeWndBase::DropAt(const QPoint& screen) {
    if (!m_picture) return false;
    if (m_dragTree) m_dragTree->viewport()->releaseMouse();
    // The drag state is cleared before DropNotice, so IsDragging() is already false and DragItem()
    // null while the drop is handled, and a nested DropAt returns false.
    m_picture.reset();
    m_dropTarget = nullptr;
    m_dragItem = nullptr;
    DropNotice(screen);
    return true;
}

void CTreeWndBase::ForgetItem(const QTreeWidgetItem* item) {
    if (item == m_dragItem) m_dragItem = nullptr;
    if (item == m_pressItem) m_pressItem = nullptr;
}

void CTreeWndBase::ForgetItems() {
    m_dragItem = nullptr;
    m_pressItem = nullptr;
}

QTreeWidgetItem* CTreeWndBase::FindItemFrom(QTreeWidgetItem* start, int32_t id) {
    if (!start) return nullptr;
    // A stack in place of recursion. The next sibling is pushed before the first child, so the
    // child's branch is popped first: from A with child B and sibling C the order is A, B, C.
    // Later siblings of start's parent are not visited.
    std::vector<QTreeWidgetItem*> pending{start};
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        if (item->data(0, Qt::UserRole).toInt() == id) return item;
        QTreeWidgetItem* parent = item->parent();
        QTreeWidget* tree = item->treeWidget();
        QTreeWidgetItem* next = parent ? parent->child(parent->indexOfChild(item) + 1)
                                       : (tree ? tree->topLevelItem(tree->indexOfTopLevelItem(item) + 1) : nullptr);
        if (next) pending.push_back(next);
        if (item->childCount() > 0) pending.push_back(item->child(0));
    }
    return nullptr;
}
