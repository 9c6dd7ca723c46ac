// The drag-and-drop tree control headless: what it reports to its parent for
// clicks, right clicks, leaves chosen by keyboard and drags (none when the
// parent refuses the drag), and its item lookups.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/ui/MessageHandler.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/tvwall/view/CTreeCtrlEx.h"

// A parent that keeps every report and answers a drag's start as told.
class TreeReportLog : public QWidget, public IMessageHandler {
public:
    // The control passes a pointer to its notice in lParam. It is copied here, so tests can read
    // it after the call has ended. The return value matters for kTreeExBeginDrag alone, where it
    // is the answer to the drag.
    LRESULT WindowProc(UINT msg, WPARAM, LPARAM lParam) override {
        if (msg != WM_TREEEX_NOTIFY) return 0;
        const auto& notice = *reinterpret_cast<const TreeExNotify*>(lParam);
        reports.push_back(notice);
        return notice.code == kTreeExBeginDrag ? dragTarget : 0;
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const TreeExNotify& each : reports) codes.push_back(each.code);
        return codes;
    }
    std::vector<TreeExNotify> reports;
    // Zero refuses a drag; a nonzero value, such as the 1 set in the drag test, lets it run.
    LRESULT dragTarget = 0;
};

namespace {

// sendEvent delivers before it returns, so reports can be checked right after a call. The point is
// in the widget's own coordinates, and the global position is derived from it. As in Qt, held is
// the state after the event: a press includes its own button, a release does not.
void Mouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

// A fresh tree per test: a root with item data 0 over two leaves with data 1 and 2, the numbers
// the reports are checked against.
class WallTreeCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(300, 400);
        tree = new CTreeCtrlEx(6200, &parent);
        tree->setGeometry(0, 0, 300, 400);
        top = tree->InsertRoot("Walls", 0);
        first = tree->InsertChild("Control room", 1, top);
        second = tree->InsertChild("Lobby wall", 2, top);
        // Children of a collapsed item have no visual rectangle, so At() would give no usable
        // point on them.
        top->setExpanded(true);
        parent.show();
        QApplication::processEvents();
    }
    // The rectangle is in viewport coordinates, which is why the mouse events go to viewport() and
    // not to the tree itself.
    QPoint At(QTreeWidgetItem* item) { return tree->visualItemRect(item).center(); }

    TreeReportLog parent;
    CTreeCtrlEx* tree = nullptr;  // a child of the parent
    QTreeWidgetItem* top = nullptr;
    QTreeWidgetItem* first = nullptr;
    QTreeWidgetItem* second = nullptr;
};

TEST_F(WallTreeCtrlTest, ItemsAndLookups) {
    // A root with an empty text is refused and leaves the tree as it was.
    EXPECT_EQ(tree->InsertRoot("", 5), nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* deep = tree->InsertChild("Deep", 77, second);
    EXPECT_EQ(tree->FindItemByData(77), deep);
    // Zero is ordinary item data here, not a mark for "nothing found".
    EXPECT_EQ(tree->FindItemByData(0), top);
    EXPECT_EQ(tree->FindItemByData(99), nullptr);
    tree->SetItemTextByData("Renamed", 77);
    EXPECT_EQ(deep->text(0).toStdString(), "Renamed");
}

TEST_F(WallTreeCtrlTest, ClicksRightClicksAndKeyboardLeaves) {
    Mouse(tree->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, At(second), Qt::LeftButton);
    Mouse(tree->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, At(second), Qt::NoButton);
    // The first report alone is checked; what else the press and release may report is left open.
    ASSERT_GE(parent.reports.size(), 1u);
    EXPECT_EQ(parent.reports[0].code, kTreeExClick);
    EXPECT_EQ(parent.reports[0].hit, kTreeExHitItem);
    EXPECT_EQ(parent.reports[0].itemData, 2);

    parent.reports.clear();
    // Three rows fill just the top of the 400 pixel high tree, so y = 390 lies below them all.
    Mouse(tree->viewport(), QEvent::MouseButtonPress, Qt::RightButton, QPoint(150, 390), Qt::RightButton);
    EXPECT_TRUE(parent.reports.empty()) << "a right click on empty space reports nothing";
    Mouse(tree->viewport(), QEvent::MouseButtonPress, Qt::RightButton, At(first), Qt::RightButton);
    ASSERT_EQ(parent.Codes(), std::vector<int>{kTreeExRightClick});
    EXPECT_EQ(parent.reports[0].itemData, 1);

    parent.reports.clear();
    // The exact list expected below also requires that choosing the current item from code reports
    // nothing by itself.
    tree->setCurrentItem(first);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(tree, &down);
    ASSERT_EQ(parent.Codes(), std::vector<int>{kTreeExLeafSelected});
    EXPECT_EQ(parent.reports[0].itemData, 2);
    parent.reports.clear();
    // Home moves to the root, which has children.
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(tree, &home);
    EXPECT_TRUE(parent.reports.empty()) << "an item with children reports nothing";
}

TEST_F(WallTreeCtrlTest, ItemsCarryTheSkinPictureOnTheTreeFace) {
    // Declared locally, so it is destroyed and leaves its parent's child list before the fixture's
    // parent goes; the parent does not delete it again.
    CTreeCtrlEx pictured(6201, &parent);
    pictured.AddImages("realtime\\cu_wall_tree.jpg", "realtime\\cu_wall_tree.jpg");
    QTreeWidgetItem* root = pictured.InsertRoot("Walls", 0);
    QTreeWidgetItem* child = pictured.InsertChild("Lobby", 1, root);
    for (QTreeWidgetItem* item : {root, child}) {
        const QIcon icon = item->icon(0);
        ASSERT_FALSE(icon.isNull()) << item->text(0).toStdString();
        EXPECT_FALSE(icon.pixmap(16, 16).isNull());
    }
    // A picture that cannot be loaded still leaves a working tree: the item is inserted, with a
    // null icon.
    CTreeCtrlEx missing(6202, &parent);
    missing.AddImages("realtime\\no_such_picture.jpg", nullptr);
    EXPECT_TRUE(missing.InsertRoot("Walls", 0)->icon(0).isNull());
}

TEST_F(WallTreeCtrlTest, DragsRunOnlyWhenTheParentNamesATarget) {
    bool pictureShown = false;
    bool highlighted = false;
    // Picture and highlight are sampled between the last move and the release, because the drop
    // removes both.
    auto drag = [&] {
        const QPoint start = At(first);
        Mouse(tree->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, start, Qt::LeftButton);
        for (int step = 1; step <= 5; ++step)
            Mouse(tree->viewport(), QEvent::MouseMove, Qt::NoButton, start + QPoint(10 * step, 10 * step),
                  Qt::LeftButton);
        const QLabel* picture = tree->DragPicture();
        // The last move is at start + (50, 50), so with the hot spot at (8, 8) the picture's
        // corner must be at start + (42, 42), in global coordinates.
        pictureShown = picture && picture->isVisible() && !picture->pixmap().isNull() &&
                       picture->pos() == tree->viewport()->mapToGlobal(start + QPoint(50, 50)) - QPoint(8, 8);
        highlighted = first->background(0).style() != Qt::NoBrush;
        Mouse(tree->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, start + QPoint(60, 60), Qt::NoButton);
    };
    drag();
    std::vector<int> refused = parent.Codes();
    // Five moves, yet one question: after a refusal the later moves of the same press do not ask
    // again.
    EXPECT_EQ(std::count(refused.begin(), refused.end(), kTreeExBeginDrag), 1);
    EXPECT_EQ(std::count(refused.begin(), refused.end(), kTreeExDragMove), 0);
    EXPECT_EQ(std::count(refused.begin(), refused.end(), kTreeExDrop), 0);
    EXPECT_FALSE(pictureShown);
    EXPECT_FALSE(highlighted);

    parent.reports.clear();
    parent.dragTarget = 1;
    drag();
    std::vector<int> codes = parent.Codes();
    // Five moves less the one that starts the drag.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kTreeExDragMove), 4);
    ASSERT_EQ(codes.back(), kTreeExDrop);
    const TreeExNotify& drop = parent.reports.back();
    EXPECT_EQ(drop.itemData, 1);
    // The drop carries the release point in global coordinates, not the viewport's.
    const QPoint end = tree->viewport()->mapToGlobal(At(first) + QPoint(60, 60));
    EXPECT_EQ(drop.x, end.x());
    EXPECT_EQ(drop.y, end.y());
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_TRUE(pictureShown) << "the item's picture follows the pointer, hot spot (8, 8)";
    EXPECT_TRUE(highlighted) << "the dragged item is drop-highlighted";
    EXPECT_EQ(tree->DragPicture(), nullptr);
    // NoBrush is the background of an item that has none set, so the highlight is gone after the
    // drop.
    EXPECT_EQ(first->background(0).style(), Qt::NoBrush);
}
