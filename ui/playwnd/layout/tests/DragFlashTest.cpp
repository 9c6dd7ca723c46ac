// Dragging cells onto each other with the mouse, and blinking frames.
#include "LayoutTestSupport.h"

#include <QApplication>
#include <QGuiApplication>

namespace {

// Covers two things in a 2 x 2 layout: swapping cells by dragging one onto another, and the
// blinking of a cell's frame. In a drag the owner is asked at the press whether it may start and
// at the release whether the drop is allowed; only then are the cells swapped and PWN_SWAPPED
// sent. Drag() plays the whole gesture and keeps what was visible just before the release. The
// flash tests call StepFlashing in place of the timer and read single pixels of the frame; only
// the last one waits for the real timer.
class DragTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
        parent.notices.clear();
        parent.answer = [this](ZPlayWndNotice& n) -> int32_t {
            if (n.code == PWN_DRAG_QUERY) return dragAnswer;
            if (n.code == PWN_DROP_QUERY) return dropAnswer;
            return 0;
        };
    }
    // Presses on the source surface, moves to the target's centre and
    // releases there; the surface keeps the mouse while the button is held.
    void Drag(int source, int target) {
        CVideoWnd* from = Surface(source);
        CVideoWnd* to = Surface(target);
        QTest::mousePress(from, Qt::LeftButton, {}, QPoint(20, 20));
        // Mouse positions are given in the source's own coordinates, so the target's centre is
        // mapped through the screen. From cell 3 to cell 0 both values are negative.
        const QPoint over = from->mapFromGlobal(to->mapToGlobal(to->rect().center()));
        QTest::mouseMove(from, QPoint(30, 30));
        QTest::mouseMove(from, over);
        // The image and the hand cursor are gone after the release, so both are noted before it.
        imageWhileDragging = layout.IsDragImageActive();
        handWhileDragging = QGuiApplication::overrideCursor() != nullptr;
        QTest::mouseRelease(from, Qt::LeftButton, {}, over);
    }

    int32_t dragAnswer = 1;
    // The two answers work in opposite ways: a drag needs a non-zero answer to start, while a drop
    // goes ahead on 0 and is refused by 1.
    int32_t dropAnswer = 0;
    bool imageWhileDragging = false;
    bool handWhileDragging = false;
};

TEST_F(DragTest, DropThreeOnZeroSwapsAndNotifies) {
    // Handles identify the windows themselves, so they show that the windows changed places and
    // not just their numbers.
    const HWND three = layout.GetVideoHwnd(3);
    const HWND zero = layout.GetVideoHwnd(0);
    Drag(3, 0);
    EXPECT_TRUE(imageWhileDragging);
    EXPECT_TRUE(handWhileDragging);
    EXPECT_FALSE(layout.IsDragImageActive());
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    EXPECT_EQ(three, layout.GetVideoHwnd(0));
    EXPECT_EQ(zero, layout.GetVideoHwnd(3));
    // The place belongs to the index: the window that is now number 0 fills the top left cell.
    EXPECT_EQ(QRect(QPoint(1, 1), QPoint(399, 299)), RectOf(0));
    ASSERT_EQ(1u, parent.Of(PWN_SWAPPED).size());
    // The target is in the high word and the source in the low word. A drop of 3 on 0 gives 3; a
    // drop of 3 on 1 would give 65539.
    EXPECT_EQ((0 << 16) | 3, parent.Of(PWN_SWAPPED)[0].index);
    ASSERT_EQ(1u, parent.Of(PWN_DRAG_QUERY).size());
    EXPECT_EQ(3, parent.Of(PWN_DRAG_QUERY)[0].index);
    ASSERT_EQ(1u, parent.Of(PWN_DROP_QUERY).size());
    // The drag query names the source, and the drop query names the target.
    EXPECT_EQ(0, parent.Of(PWN_DROP_QUERY)[0].index);
}

TEST_F(DragTest, RefusedDragQueryStartsNothing) {
    dragAnswer = 0;
    const HWND three = layout.GetVideoHwnd(3);
    Drag(3, 0);
    EXPECT_FALSE(imageWhileDragging);
    EXPECT_FALSE(handWhileDragging);
    EXPECT_EQ(three, layout.GetVideoHwnd(3));
    EXPECT_TRUE(parent.Of(PWN_DROP_QUERY).empty());
    EXPECT_TRUE(parent.Of(PWN_SWAPPED).empty());
}

TEST_F(DragTest, RefusedDropLeavesTheCells) {
    dropAnswer = 1;
    const HWND three = layout.GetVideoHwnd(3);
    Drag(3, 1);
    // The owner is still asked once; its answer of 1 is what stops the swap.
    EXPECT_EQ(1u, parent.Of(PWN_DROP_QUERY).size());
    EXPECT_EQ(three, layout.GetVideoHwnd(3));
    EXPECT_TRUE(parent.Of(PWN_SWAPPED).empty());
}

// The pointer stays inside cell 2, so source and target are the same and the release ends the drag
// without asking the owner.
TEST_F(DragTest, DropOnItselfDoesNothing) {
    CVideoWnd* from = Surface(2);
    QTest::mousePress(from, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(from, QPoint(40, 40));
    QTest::mouseRelease(from, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(parent.Of(PWN_DROP_QUERY).empty());
    EXPECT_TRUE(parent.Of(PWN_SWAPPED).empty());
    EXPECT_FALSE(layout.IsDragImageActive());
    EXPECT_EQ(-1, layout.DragSource());
}

TEST_F(DragTest, DropOnACellInRawMouseModeAsksNothing) {
    // Only the target is in raw mode. Cell 3 keeps mode 0, so the drag starts as usual and ends
    // without effect at the drop.
    layout.SetWndMouseMode(0, 1);
    const HWND three = layout.GetVideoHwnd(3);
    Drag(3, 0);
    EXPECT_TRUE(parent.Of(PWN_DROP_QUERY).empty());
    EXPECT_EQ(three, layout.GetVideoHwnd(3));
}

TEST_F(DragTest, ZoomedCellDragEndsWithoutSwap) {
    layout.ZoomCell(TRUE, 1);
    const HWND one = layout.GetVideoHwnd(1);
    CVideoWnd* from = Surface(1);
    QTest::mousePress(from, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(from, QPoint(200, 200));
    // A zoomed cell can be dragged, image included, but no other cell is on view to drop it on.
    EXPECT_TRUE(layout.IsDragImageActive());
    QTest::mouseRelease(from, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_FALSE(layout.IsDragImageActive());
    EXPECT_EQ(one, layout.GetVideoHwnd(1));
    EXPECT_EQ(1, layout.GetZoomedCell());
    EXPECT_TRUE(parent.Of(PWN_SWAPPED).empty());
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
}

TEST_F(DragTest, NoDragWhileDisabledOrFromTheToolStrip) {
    layout.EnableSplitterDrag(FALSE);
    // The switch acts at the press: with dragging off, the owner does not even get the drag query.
    Drag(3, 0);
    EXPECT_TRUE(parent.Of(PWN_DRAG_QUERY).empty());
    layout.EnableSplitterDrag(TRUE);
    parent.notices.clear();
    // A press on the cell's own tool-strip band (no surface there) asks nothing.
    CPanelWnd* cell = Window(2);
    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(10, cell->height() - 3));
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(10, cell->height() - 3));
    EXPECT_TRUE(parent.Of(PWN_DRAG_QUERY).empty());
    // The press on the strip still counts as a click on the cell.
    EXPECT_EQ(1u, parent.Of(PWN_CLICK).size());
}

// Width and height are limited separately and the proportions are not kept: 300 x 50 becomes 160 x
// 50. Sizes already within the limits stay as they are.
TEST_F(DragTest, ThumbnailIsTheSurfaceShrunkToAtMost160By90) {
    EXPECT_EQ(QSize(160, 90), CDragThumbnail::SizeFor(QSize(399, 272)));
    EXPECT_EQ(QSize(100, 60), CDragThumbnail::SizeFor(QSize(100, 60)));
    EXPECT_EQ(QSize(160, 50), CDragThumbnail::SizeFor(QSize(300, 50)));
}

TEST_F(DragTest, DeactivationEndsTheImageButKeepsTheSource) {
    CVideoWnd* from = Surface(3);
    QTest::mousePress(from, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(from, QPoint(40, 40));
    ASSERT_TRUE(layout.IsDragImageActive());
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(from, &deactivate);
    EXPECT_FALSE(layout.IsDragImageActive());
    // Only the image ends. The source is kept because the button is still down, and the release is
    // what resets it to -1.
    EXPECT_EQ(3, layout.DragSource());
    QTest::mouseMove(from, QPoint(50, 50));
    EXPECT_TRUE(layout.IsDragImageActive());  // the next move starts a new image
    QTest::mouseRelease(from, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(-1, layout.DragSource());
}

// ---- flashing ----

class FlashTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        // Black lines give the resting frame a known colour that differs from the green of a flash
        // and the red of the selection.
        layout.SetGroupFrameColor(RGB(0, 0, 0));
        ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    }
    // The top line of cell 3 (x 400-800 at y 300), away from lines shared with the selection.
    QColor Cell3Top() { return LayoutPixel(600, 300); }
};

TEST_F(FlashTest, SixteenHalfPeriodsOfFiveHundredMillisecondsStartingAtOnce) {
    EXPECT_EQ(QColor(Qt::black), Cell3Top());
    layout.FlashWindowFrame(3);
    EXPECT_TRUE(layout.IsFlashTimerRunning());
    EXPECT_EQ(500, CSeparateWnd::kFlashPeriodMs);
    // The first half-period shows before any tick.
    std::string steps(1, Cell3Top() == QColor(Qt::green) ? 'F' : '?');
    // The request itself shows the first half-period, so 15 steps complete the 16. The last one
    // leaves the frame in its normal colour and stops the timer.
    for (int i = 0; i < 15; ++i) {
        layout.StepFlashing();
        // Anything other than green or black is written as '?', so a wrong colour shows up at its
        // place in the string.
        steps += Cell3Top() == QColor(Qt::green) ? 'F' : (Cell3Top() == QColor(Qt::black) ? 'n' : '?');
    }
    EXPECT_EQ("FnFnFnFnFnFnFnFn", steps);
    EXPECT_FALSE(layout.IsFlashTimerRunning());
    // The right line too: the whole outline blinks.
    layout.FlashWindowFrame(3);
    EXPECT_EQ(QColor(Qt::green), LayoutPixel(800, 450));
    EXPECT_EQ(QColor(Qt::green), LayoutPixel(400, 450));
}

TEST_F(FlashTest, ASecondRequestRestartsTheSteps) {
    layout.FlashWindowFrame(3);
    for (int i = 0; i < 7; ++i) layout.StepFlashing();
    EXPECT_EQ(QColor(Qt::black), Cell3Top());
    layout.FlashWindowFrame(3);
    EXPECT_EQ(QColor(Qt::green), Cell3Top());
    // After the restart, 14 steps lead to the fifteenth half-period, which is green. Had the old
    // count gone on, 7 + 14 steps would have ended the blinking long before.
    for (int i = 0; i < 14; ++i) layout.StepFlashing();
    EXPECT_EQ(QColor(Qt::green), Cell3Top());
    EXPECT_TRUE(layout.IsFlashTimerRunning());
    layout.StepFlashing();
    EXPECT_EQ(QColor(Qt::black), Cell3Top());
    EXPECT_FALSE(layout.IsFlashTimerRunning());
}

TEST_F(FlashTest, ARequestWhileAnotherCellBlinksShowsAtOnce) {
    layout.FlashWindowFrame(0);
    layout.StepFlashing();
    layout.FlashWindowFrame(3);
    // The new request is painted at once and does not wait for the next tick of the timer already
    // running for cell 0.
    EXPECT_EQ(QColor(Qt::green), Cell3Top());
}

TEST_F(FlashTest, SelectedCellReturnsToTheSelectionColour) {
    layout.SelectWindow(3);
    layout.FlashWindowFrame(3);
    EXPECT_EQ(QColor(Qt::green), Cell3Top());
    layout.StepFlashing();
    // The normal half of a blink shows the frame's current colour, which is red for the selected
    // cell and not the group colour.
    EXPECT_EQ(QColor(Qt::red), Cell3Top());
}

TEST_F(FlashTest, CellsOutOfTheLayoutCountDownWithoutPainting) {
    layout.FlashWindowFrame(3);
    ASSERT_EQ(0, layout.SetSplit(1, 1, FALSE));  // cell 3 goes to the pool
    for (int i = 0; i < 14; ++i) {
        layout.StepFlashing();
        EXPECT_EQ(QColor(Qt::red), LayoutPixel(0, 300)) << i;  // the zoomed single cell's frame
    }
    // The fifteenth step ends the count although cell 3 was never painted, so the timer does not
    // go on running for a pooled cell.
    layout.StepFlashing();
    EXPECT_FALSE(layout.IsFlashTimerRunning());
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    EXPECT_EQ(QColor(Qt::black), Cell3Top());
}

TEST_F(FlashTest, OnlyTheZoomedCellBlinksWhileZoomed) {
    layout.FlashWindowFrame(3);
    layout.ZoomCell(TRUE, 0);
    layout.StepFlashing();
    // Cell 3 is still counting but hidden behind the zoomed cell 0, whose frame must not turn
    // green on its account.
    EXPECT_EQ(QColor(Qt::red), LayoutPixel(0, 300));
    layout.FlashWindowFrame(0);  // cell 0 at 15, cell 3 at 14
    EXPECT_EQ(QColor(Qt::green), LayoutPixel(0, 300));
    EXPECT_EQ(QColor(Qt::green), LayoutPixel(800, 300));
    // Each cell has its own count, and one step takes both down; cell 0 moves to its normal half
    // and shows the selection colour.
    layout.StepFlashing();
    EXPECT_EQ(QColor(Qt::red), LayoutPixel(0, 300));
}

TEST_F(FlashTest, OutOfRangeRequestsAreIgnored) {
    // The four cells are 0 to 3, so 4 and -1 are the nearest values outside on either side.
    layout.FlashWindowFrame(4);
    layout.FlashWindowFrame(-1);
    EXPECT_FALSE(layout.IsFlashTimerRunning());
}

TEST_F(FlashTest, TheRealTimerBlinksTheFrame) {
    layout.FlashWindowFrame(3);
    // qWaitFor runs the event loop, which lets the timer fire. The frame is green from the request
    // on, so black is awaited first: it can only come from a tick. Ten seconds is just an upper
    // bound, as each wait ends at the first match.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Cell3Top() == QColor(Qt::black); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Cell3Top() == QColor(Qt::green); }, 10000));
}

}  // namespace
