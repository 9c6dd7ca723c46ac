// A window without a system frame sized by its edges: which edges and pointer
// each hit code means, where a drag leads, and the headless drag itself.
#include "platform/ui/SkinnedWindow.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowResize.h"
#include "platform/ui/testing/QtTestEnvironment.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace {

// Runs each row through EdgesOfHit and CursorOfHit. Codes that name no edge must give an empty
// edge set and the plain arrow, so a press on the caption or the client area starts no sizing.
TEST(WindowResize, EachHitCodeMovesItsEdgesUnderItsPointer) {
    const struct {
        int hit;
        Qt::Edges edges;
        Qt::CursorShape cursor;
    } cases[] = {
        {HTLEFT, Qt::LeftEdge, Qt::SizeHorCursor},
        {HTRIGHT, Qt::RightEdge, Qt::SizeHorCursor},
        {HTTOP, Qt::TopEdge, Qt::SizeVerCursor},
        {HTBOTTOM, Qt::BottomEdge, Qt::SizeVerCursor},
        {HTTOPLEFT, Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
        {HTBOTTOMRIGHT, Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
        {HTTOPRIGHT, Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
        {HTBOTTOMLEFT, Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
        {HTCAPTION, {}, Qt::ArrowCursor},
        {HTCLIENT, {}, Qt::ArrowCursor},
        {HTNOWHERE, {}, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EdgesOfHit(c.hit), c.edges) << c.hit;
        EXPECT_EQ(CursorOfHit(c.hit), c.cursor) << c.hit;
    }
}

// ResizedRect is called with plain numbers and no window. Only movement along a dragged edge
// counts: pulling the right edge by (50, 30) widens 300 to 350 and leaves the height at 200.
TEST(WindowResize, ADragMovesTheDraggedEdgesAndStopsAtTheSmallestSize) {
    const QRect start(100, 100, 300, 200);
    // When the smallest size stops a drag, the opposite edges hold still. The start rectangle ends
    // at x 400 and y 300, so a far drag of the top left corner stops at 400 - 182 = 218 and 300 -
    // 170 = 130.
    const QSize smallest(182, 170);
    const struct {
        int hit;
        QPoint moved;
        QRect expected;
    } cases[] = {
        {HTRIGHT, {50, 30}, {100, 100, 350, 200}},     {HTLEFT, {-20, 0}, {80, 100, 320, 200}},
        {HTTOP, {0, -10}, {100, 90, 300, 210}},        {HTBOTTOM, {0, 15}, {100, 100, 300, 215}},
        {HTTOPLEFT, {10, 10}, {110, 110, 290, 190}},   {HTBOTTOMRIGHT, {-500, -500}, {100, 100, 182, 170}},
        {HTTOPLEFT, {500, 500}, {218, 130, 182, 170}},  // the right and bottom edges stay
        {HTTOPRIGHT, {5, -5}, {100, 95, 305, 205}},    {HTBOTTOMLEFT, {-5, 5}, {95, 100, 305, 205}},
        {HTCAPTION, {40, 40}, {100, 100, 300, 200}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResizedRect(start, EdgesOfHit(c.hit), c.moved, smallest), c.expected) << c.hit;
    }
}

// A frameless window whose lower right corner (the last 8 pixels) sizes it.
class CCornerSizedWindow : public QWidget {
public:
    // Set only if a move reaches the window's own handler while the sizing is still running;
    // nothing resets it.
    bool sawMoveWhileSizing = false;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        // For the 200 by 150 window of the test below the corner begins at x 192 and y 142, so
        // (196, 146) hits it and (50, 50) does not.
        const int hit = at.x() >= width() - 8 && at.y() >= height() - 8 ? HTBOTTOMRIGHT : HTCLIENT;
        // Called for each press, even with an empty edge set; the test expects that case to start
        // nothing.
        StartWindowResize(this, EdgesOfHit(hit), event->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent*) override {
        if (IsResizingItself(this)) sawMoveWhileSizing = true;
    }
};

TEST(WindowResize, WithoutAWindowSystemTheWindowFollowsTheMouseUntilRelease) {
    CCornerSizedWindow window;
    MakeFrameless(&window);
    // Smaller than the starting size, so the drag has room to shrink the window before it is
    // stopped.
    window.setMinimumSize(120, 90);
    window.setGeometry(100, 100, 200, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A press inside the window sizes nothing.
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_FALSE(IsResizingItself(&window));
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));

    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(196, 146));
    EXPECT_TRUE(IsResizingItself(&window));
    // From (196, 146) this is 30 right and 20 down, so 200 by 150 becomes 230 by 170.
    QTest::mouseMove(&window, QPoint(226, 166));
    EXPECT_EQ(window.size(), QSize(230, 170));
    EXPECT_TRUE(window.sawMoveWhileSizing) << "the window's own handling still sees the moves";
    // The movement counts from the press: 496 left and 446 up would make both sizes negative, so
    // the minimum applies.
    QTest::mouseMove(&window, QPoint(-300, -300));
    EXPECT_EQ(window.size(), QSize(120, 90)) << "never below the minimum size";
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(-300, -300));
    EXPECT_FALSE(IsResizingItself(&window));

    QTest::mouseMove(&window, QPoint(60, 60));
    EXPECT_EQ(window.size(), QSize(120, 90)) << "after the release the size stays";
    // Only the right and bottom edges were dragged, so the top left corner must not have moved.
    EXPECT_EQ(window.pos(), QPoint(100, 100));
}

}  // namespace
