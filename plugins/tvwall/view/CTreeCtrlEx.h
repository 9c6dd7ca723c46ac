#pragma once
// The tree of the wall, tour and group lists: one picture pair for every
// item, UTF-8 texts with an integer item data, and every click, double click,
// right click, leaf selection and drag step reported to the parent as one
// message (WM_TREEEX_NOTIFY, a TreeExNotify record). A drag runs only when
// the parent names a drop target for it: the item's picture follows the
// pointer (hot spot 8, 8) and the item is drawn drop-highlighted until the
// drop, whose screen point goes to the parent, which finds what lies under it.
#include <QImage>
#include <QLabel>
#include <QTreeWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "common/WinTypes.h"

constexpr UINT WM_TREEEX_NOTIFY = WM_USER + 600;  // 1624

enum TreeExCode : int32_t {
    kTreeExClick = 1,
    kTreeExDoubleClick = 2,
    kTreeExRightClick = 3,
    kTreeExLeafSelected = 4,
    kTreeExBeginDrag = 5,
    kTreeExDragMove = 6,
    kTreeExDrop = 7,
};
constexpr int32_t kTreeExHitButton = 16;
// The data of the "loading" line a list shows while it loads; list ids are positive, roots 0.
constexpr int kTreeExLoadingData = -2;
constexpr int32_t kTreeExHitItem = 70;

// wParam: the tree's window; lParam: the record, valid during the call.
struct TreeExNotify {
    int32_t code;      // TreeExCode
    int32_t itemData;  // the item's data, -1 without an item
    int32_t hit;       // code 1: kTreeExHitButton or kTreeExHitItem; else -1
    int32_t x, y;      // cursor, screen coordinates
    int32_t reserved;
};

class CTreeCtrlEx : public QTreeWidget {
public:
    CTreeCtrlEx(int controlId, QWidget* parent);

    // The picture pair of every item; a missing normal picture adds nothing.
    void AddImages(const char* normalName, const char* selectedName);
    // A top-level item; none (null) for an empty text.
    QTreeWidgetItem* InsertRoot(const std::string& text, int data);
    QTreeWidgetItem* InsertChild(const std::string& text, int data, QTreeWidgetItem* parent);
    // Only the root caption and a "loading" line under it, while the list loads.
    void ShowLoading(const std::string& caption, const std::string& text);
    // The expand button goes: the item turned out to have no children.
    void SetNoChildren(QTreeWidgetItem* item);
    void SetItemTextByData(const std::string& text, int data);
    // Depth first from `start` (null: the whole tree); null when absent.
    QTreeWidgetItem* FindItemByData(int data, QTreeWidgetItem* start = nullptr) const;
    void SelectItemEx(QTreeWidgetItem* item);
    static int ItemData(const QTreeWidgetItem* item);
    // Also ends a drag under way: its item goes.
    void DeleteAllItems();
    bool IsDragging() const { return m_dragging; }
    // The picture following the pointer while a drag runs, else null.
    const QLabel* DragPicture() const { return m_picture.get(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    intptr_t Report(int32_t code, const QTreeWidgetItem* item, int32_t hit, const QPoint& global);
    bool OnExpandButton(const QPoint& at, const QTreeWidgetItem* item) const;
    void EndDrag();
    void SetDropHighlight(QTreeWidgetItem* item, bool on);

    QIcon m_icon;
    QTreeWidgetItem* m_pressed = nullptr;
    QPoint m_pressAt;
    bool m_dragging = false;
    bool m_dragRefused = false;
    std::unique_ptr<QLabel> m_picture;
};
