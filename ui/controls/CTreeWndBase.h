#pragma once
// What the system's tree windows share (the node tree and the favourites
// tree, the windows others embed and drag items out of): the notices to their
// owner and the drag of an item.
//
// The drag: a left press on an item (not on its expand button), then a move
// with the button held past the system's drag distance asks the owner
// (BeginDragNotice answers the drop target's handle, 0 refuses). Once
// accepted, a picture of the item follows the mouse, the tree's viewport
// holds the mouse, every move is reported (DragMoveNotice) and the left
// release drops the item (DropNotice). A plain base without QObject, so a
// widget or an object may derive from it. User-interface thread only.
#include <QPoint>
#include <memory>

#include "common/WinTypes.h"
#include "controls/TreeNotice.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class CTreeWndBase {
public:
    virtual ~CTreeWndBase();
    CTreeWndBase(const CTreeWndBase&) = delete;
    CTreeWndBase& operator=(const CTreeWndBase&) = delete;

    bool IsDragging() const { return m_picture != nullptr; }

protected:
    // `pictureNeedsTarget`: the picture follows the mouse only while the
    // drop target the owner answered is still a window.
    CTreeWndBase(UINT notifyMessage, bool pictureNeedsTarget);

    // The tree whose items are dragged, once it exists.
    void SetDragTree(QTreeWidget* tree) { m_dragTree = tree; }

    // Notices go to the notify window, else to `fallback` (the tree window's
    // parent): message(wParam = the notice record, lParam = `self`).
    HWND ReplaceNotifyWindow(HWND window);
    void UseNotifyMessage(UINT message) { m_notifyMessage = message; }
    // False when there is no window to tell.
    bool SendNotice(QWidget* fallback, void* notice, LPARAM self);
    // Tells the owner of `event` about `node`: the receiver's result, 0 when
    // there is no window to tell.
    template <typename Node>
    int32_t NotifyOwner(QWidget* fallback, LPARAM self, int32_t event, const Node& node, const QPoint& screen) {
        TreeNotice<Node> notice{};
        notice.event = event;
        notice.node = node;
        notice.point = {screen.x(), screen.y()};
        if (!SendNotice(fallback, &notice, self)) return 0;
        return notice.result;
    }

    // The gesture, fed by the derived class's viewport events.
    void NoteLeftPress(QTreeWidgetItem* item, const QPoint& viewportPos);
    void ForgetPress() { m_pressItem = nullptr; }
    QTreeWidgetItem* PressItem() const { return m_pressItem; }
    // A mouse move: moves a drag under way (true), or starts one when the
    // left button is held past the drag distance from the press.
    bool TrackMove(const QPoint& viewportPos, const QPoint& screen, Qt::MouseButtons buttons);
    // The left release: drops a drag under way; false when none runs.
    bool DropAt(const QPoint& screen);
    // An item leaves the tree: the gesture lets go of it.
    void ForgetItem(const QTreeWidgetItem* item);
    void ForgetItems();
    QTreeWidgetItem* DragItem() const { return m_dragItem; }
    bool OnExpandButton(QTreeWidgetItem* item, const QPoint& viewportPos) const;

    // The first item whose id (column 0's Qt::UserRole data) is `id`, looked
    // for from `start` on in the order shown: its branch, then its later
    // siblings' branches. Null when none (or no start).
    static QTreeWidgetItem* FindItemFrom(QTreeWidgetItem* start, int32_t id);

    // The tree's own notices of the drag.
    virtual int32_t BeginDragNotice(QTreeWidgetItem* item, const QPoint& screen) = 0;
    virtual void DragMoveNotice(const QPoint& screen) = 0;
    virtual void DropNotice(const QPoint& screen) = 0;
    // After the begin notice, accepted or not (the trees select the item).
    virtual void DragAsked(QTreeWidgetItem* item) = 0;

private:
    void BeginDrag(QTreeWidgetItem* item, const QPoint& viewportPos);

    QTreeWidget* m_dragTree = nullptr;
    HWND m_notifyWindow = nullptr;
    UINT m_notifyMessage;
    bool m_pictureNeedsTarget;
    std::unique_ptr<QLabel> m_picture;
    HWND m_dropTarget = nullptr;
    QTreeWidgetItem* m_dragItem = nullptr;
    QPoint m_pressPos;
    QTreeWidgetItem* m_pressItem = nullptr;
};
