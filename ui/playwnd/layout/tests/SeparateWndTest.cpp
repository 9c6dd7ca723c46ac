// The split window's layouts, indices, hit tests, pool and swaps on real widgets.
#include "LayoutTestSupport.h"

#include <QGuiApplication>

#include <cstring>

namespace {

TEST_F(LayoutTest, CreateMakesOneCellThatCoversEverything) {
    EXPECT_EQ(1, layout.GetWindowCount(FALSE));
    // TRUE counts the pool too: one active cell and 35 pooled ones make the 36 reserved.
    EXPECT_EQ(36, layout.GetWindowCount(TRUE));
    EXPECT_EQ(QRect(0, 0, 801, 601), RectOf(0));
    // A layout of one cell counts as zoomed on that cell, though ZoomCell was not called.
    EXPECT_EQ(0, layout.GetZoomedCell());
    EXPECT_EQ(0, layout.GetSelectedWindow());
    EXPECT_EQ(230, GetDlgCtrlID(layout.GetWnd()));
}

TEST_F(LayoutTest, GridPlacesCellsBetweenOnePixelLines) {
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    // 801 pixels hold three lines, at x 0, 400 and 800, and two columns of 399; 601 pixels hold
    // lines at y 0, 300 and 600 and two rows of 299. These QRects are built from two corner
    // points, and both corners belong to the cell.
    EXPECT_EQ(QRect(QPoint(1, 1), QPoint(399, 299)), RectOf(0));
    EXPECT_EQ(QRect(QPoint(401, 1), QPoint(799, 299)), RectOf(1));
    EXPECT_EQ(QRect(QPoint(1, 301), QPoint(399, 599)), RectOf(2));
    EXPECT_EQ(QRect(QPoint(401, 301), QPoint(799, 599)), RectOf(3));
    EXPECT_EQ(-1, layout.GetZoomedCell());
    // The lines show the frame colour (white until set).
    for (const QPoint& line : {QPoint(0, 100), QPoint(400, 100), QPoint(800, 100), QPoint(100, 300), QPoint(100, 600)})
        EXPECT_EQ(QColor(Qt::white), LayoutPixel(line.x(), line.y())) << line.x() << "," << line.y();
}

TEST_F(LayoutTest, OneByOneSelectsAndZoomsTheOnlyCell) {
    ASSERT_EQ(0, layout.SetSplit(3, 3, FALSE));
    ASSERT_EQ(0, layout.SetSplit(1, 1, FALSE));
    EXPECT_EQ(QRect(0, 0, 801, 601), RectOf(0));
    EXPECT_EQ(0, layout.GetZoomedCell());
    EXPECT_TRUE(layout.IsLargeWindow(0));
}

TEST_F(LayoutTest, SpecialLayoutsAndTheirCellCounts) {
    const struct {
        int type;
        int result;
        int cells;
    } cases[] = {{1, 0, 6}, {2, 0, 8}, {3, 0, 13}, {4, -1, 13}, {0, -1, 13}};
    // The order of the cases matters: types 4 and 0 are refused and must leave the 13 cells of
    // type 3, which was set just before them.
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, layout.SetSpecialSplit(c.type, TRUE)) << c.type;
        EXPECT_EQ(c.cells, layout.GetWindowCount(FALSE)) << c.type;
    }
    // Positions are fractions of the 800 pixels left after one line: half is 400, a quarter 200,
    // and the leading line adds 1, so the cells start at 401, 201 and 1.
    ASSERT_EQ(0, layout.SetSpecialSplit(2, FALSE));
    // The bottom row counts from right to left: cells 5, 6, 7 at x 0.5, 0.25, 0.
    EXPECT_EQ(1 + 400, RectOf(5).left());
    EXPECT_EQ(1 + 200, RectOf(6).left());
    EXPECT_EQ(1, RectOf(7).left());
    EXPECT_TRUE(layout.SetSpecialSplit(1, FALSE) == 0 && layout.IsLargeWindow(0));
    EXPECT_FALSE(layout.IsLargeWindow(1));
    // Layout changes never send a notice of their own.
    EXPECT_TRUE(parent.notices.empty() || parent.Of(PWN_LAYOUT_CHANGED).empty());
}

TEST_F(LayoutTest, MoreCellsThanReservedIsRefused) {
    // This lowers the total from 36 to 4, active cell included, so nine and six cells do not fit,
    // while 2 x 2 uses up the reserve exactly.
    layout.ReserveWindows(4);
    EXPECT_EQ(-1, layout.SetSplit(3, 3, FALSE));
    EXPECT_EQ(-1, layout.SetSpecialSplit(1, FALSE));
    EXPECT_EQ(0, layout.SetSplit(2, 2, FALSE));
}

// Windows are numbered cell by cell, and a split cell takes one number for each sub-window. With
// cell 1 split in four, the numbers are 0 for cell 0, 1 to 4 for cell 1, 5 for cell 2 and 6 for
// cell 3; the loop checks the mapping both ways.
TEST_F(LayoutTest, WindowIndicesCountSubWindows) {
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    layout.SplitCell(1, 2, 2);
    EXPECT_EQ(7, layout.GetTotalWindowCount());
    EXPECT_EQ(4, layout.GetSubWindowCount(1));
    EXPECT_TRUE(layout.IsCellSplit(1));
    EXPECT_FALSE(layout.IsCellSplit(2));
    const struct {
        int cell;
        int sub;
        int index;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 3, 4}, {2, 0, 5}, {3, 0, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.index, layout.ToWindowIndex(c.cell, c.sub)) << c.cell << "/" << c.sub;
        int cell = 0;
        int sub = 0;
        layout.FromWindowIndex(c.index, &cell, &sub);
        EXPECT_EQ(c.cell, cell) << c.index;
        EXPECT_EQ(c.sub, sub) << c.index;
    }
    // 7 is the first index past the end. Both variables start at 0, so a -1 proves that the call
    // wrote them.
    for (int outside : {-1, 7, 100}) {
        int cell = 0;
        int sub = 0;
        layout.FromWindowIndex(outside, &cell, &sub);
        EXPECT_EQ(-1, cell) << outside;
        EXPECT_EQ(-1, sub) << outside;
    }
    // A split cell has no surface of its own; each sub-window has one.
    EXPECT_EQ(nullptr, layout.ActiveCell(1)->Surface());
    EXPECT_NE(nullptr, layout.GetVideoHwnd(4));
    // A 1 x 1 split undoes the division: the count drops from 7 to 4 and the cell has a surface
    // again.
    layout.SplitCell(1, 1, 1);
    EXPECT_EQ(4, layout.GetTotalWindowCount());
    EXPECT_NE(nullptr, layout.GetVideoHwnd(1));
}

TEST_F(LayoutTest, SubWindowsOfASplitCellLeaveLinesBetweenThem) {
    // A 2 x 2 layout of 404 x 404 makes a first cell of 201 x 201.
    layout.GetWnd()->resize(404, 404);
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    ASSERT_EQ(QSize(201, 201), RectOf(0).size());
    layout.SplitCell(0, 2, 2);
    // Unlike the layout, a split cell has no lines along its own edges: 201 pixels are 100 for a
    // sub-window, one for the line at 100, and 100 more. The geometry is relative to the cell.
    const QRect expected[] = {QRect(QPoint(0, 0), QPoint(99, 99)), QRect(QPoint(101, 0), QPoint(200, 99)),
                              QRect(QPoint(0, 101), QPoint(99, 200)), QRect(QPoint(101, 101), QPoint(200, 200))};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(expected[k], Window(k)->geometry()) << k;
}

TEST_F(LayoutTest, HitTestFindsTheWindowUnderAScreenPoint) {
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    layout.SplitCell(1, 2, 2);
    QWidget* wnd = layout.GetWnd();
    // HitTest takes screen coordinates, so the helper maps layout coordinates first; the points
    // below can then be read against the grid of 801 x 601.
    auto hit = [&](int x, int y) {
        const QPoint global = wnd->mapToGlobal(QPoint(x, y));
        const POINT screen{global.x(), global.y()};
        return layout.HitTest(&screen);
    };
    EXPECT_EQ(5, hit(100, 400));  // over cell 2, after the four sub-windows of cell 1
    EXPECT_EQ(0, hit(100, 100));
    EXPECT_EQ(2, hit(700, 100));  // the second sub-window of cell 1
    EXPECT_EQ(6, hit(700, 400));
    EXPECT_EQ(-1, hit(400, 100));  // on a line
    // Zoomed cell 3 covers the whole area, so the point that hit window 0 before now gives 6, the
    // window index of cell 3 behind the split cell.
    layout.ZoomCell(TRUE, 3);
    EXPECT_EQ(6, hit(100, 100));
    layout.ZoomCell(TRUE, 1);
    EXPECT_EQ(-1, hit(100, 100));  // a zoomed split cell answers -1
}

TEST_F(LayoutTest, SelectionStartsAtTheFirstWindow) {
    ASSERT_EQ(0, layout.SetSplit(3, 3, FALSE));
    EXPECT_EQ(0, layout.GetSelectedWindow());
    layout.SelectWindow(4);
    EXPECT_EQ(4, layout.GetSelectedWindow());
    layout.SelectWindow(9);  // out of range: ignored
    EXPECT_EQ(4, layout.GetSelectedWindow());
    // The selected frame is drawn in the selection colour: cell 4's top line.
    EXPECT_EQ(QColor(Qt::red), LayoutPixel(RectOf(4).center().x(), RectOf(4).top() - 1));
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));  // cell 4 leaves the layout
    EXPECT_EQ(0, layout.GetSelectedWindow());
    layout.SelectWindow(3);
    // Four cells are active, so index 10 is pooled cell 6. The selection belongs to the cell and
    // leaves with it; the cell that arrives at index 3 does not inherit it.
    layout.SwapWindows(3, 10);
    EXPECT_EQ(-1, layout.GetSelectedWindow());  // the selected cell went to the pool
}

TEST_F(LayoutTest, SelectedSubWindowIsFramedOnAllFourSides) {
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    layout.SplitCell(0, 2, 2);
    layout.SelectWindow(1);  // the top-right sub-window of cell 0
    const QRect sub = RectOf(1);
    const QImage picture = layout.GetWnd()->grab().toImage();
    const QColor red(Qt::red);
    // Inner sides painted by the cell, outer sides (top, right) by the layout window.
    EXPECT_EQ(red, picture.pixelColor(sub.left() - 1, sub.center().y()));
    EXPECT_EQ(red, picture.pixelColor(sub.center().x(), sub.bottom() + 1));
    EXPECT_EQ(red, picture.pixelColor(sub.center().x(), sub.top() - 1));
    EXPECT_EQ(red, picture.pixelColor(sub.right() + 1, sub.center().y()));
    // The other sub-windows' lines keep the frame colour.
    const QRect first = RectOf(0);
    // These two lines border window 0 but not window 1, so nothing red may reach them.
    EXPECT_EQ(QColor(Qt::white), picture.pixelColor(first.center().x(), first.bottom() + 1));
    EXPECT_EQ(QColor(Qt::white), picture.pixelColor(first.center().x(), first.top() - 1));
}

TEST_F(LayoutTest, PoolTakesCellsBackInTheirOrder) {
    ASSERT_EQ(0, layout.SetSplit(4, 4, FALSE));
    // A surface handle stays with its cell, so comparing handles shows which cell stands at an
    // index after each change.
    std::vector<HWND> surfaces;
    for (int k = 0; k < 16; ++k) surfaces.push_back(layout.GetVideoHwnd(k));
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    // Cells 15, 14, ... 4 went to the front of the pool in that order: pooled
    // cell 0 is the former cell 4.
    for (int k = 4; k < 16; ++k) EXPECT_EQ(surfaces[k], layout.GetVideoHwnd(4 + (k - 4))) << k;
    ASSERT_EQ(0, layout.SetSplit(4, 4, FALSE));
    for (int k = 0; k < 16; ++k) EXPECT_EQ(surfaces[k], layout.GetVideoHwnd(k)) << k;
    // Pooled cells are hidden, active ones shown.
    EXPECT_TRUE(Window(15)->isVisible());
    EXPECT_FALSE(Window(16)->isVisible());
}

TEST_F(LayoutTest, ReserveShrinksAndGrowsThePool) {
    ASSERT_EQ(0, layout.SetSplit(3, 3, FALSE));
    // Reserving fewer cells than are active cuts the layout itself: of nine active cells four
    // remain, and the pool is empty.
    layout.ReserveWindows(4);
    EXPECT_EQ(4, layout.GetWindowCount(FALSE));
    EXPECT_EQ(4, layout.GetWindowCount(TRUE));
    layout.ReserveWindows(10);
    EXPECT_EQ(10, layout.GetWindowCount(TRUE));
    EXPECT_EQ(4000 + 4, GetDlgCtrlID(Window(9)));
}

TEST_F(LayoutTest, SwapWithThePool) {
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    const HWND cell0 = layout.GetVideoHwnd(0);
    // Indices run on from the active cells into the pool, so with four active ones index 10 is
    // pooled cell 6, and 35 is the last valid index.
    const HWND pooled6 = layout.GetVideoHwnd(10);
    const QRect place0 = RectOf(0);
    layout.SwapWindows(0, 10);
    EXPECT_EQ(pooled6, layout.GetVideoHwnd(0));
    EXPECT_EQ(cell0, layout.GetVideoHwnd(10));
    // Places belong to indices: the cell from the pool takes over the rectangle and is shown,
    // while the replaced one is hidden in the pool.
    EXPECT_EQ(place0, RectOf(0));
    EXPECT_TRUE(Window(0)->isVisible());
    EXPECT_FALSE(Window(10)->isVisible());

    // Refused: the same index, a negative one, one past active + pooled.
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{0, 36}, {1, 1}, {-1, 2}, {36, 0}}) {
        // A refusal gives no return value, so the check is that index 0 still holds the cell
        // swapped in above.
        layout.SwapWindows(a, b);
        EXPECT_EQ(pooled6, layout.GetVideoHwnd(0)) << a << "," << b;
    }
}

TEST_F(LayoutTest, SwapInTheLayoutExchangesPlaces) {
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    const HWND first = layout.GetVideoHwnd(0);
    const HWND last = layout.GetVideoHwnd(3);
    layout.SwapWindows(0, 3);
    EXPECT_EQ(last, layout.GetVideoHwnd(0));
    EXPECT_EQ(first, layout.GetVideoHwnd(3));
    EXPECT_EQ(QRect(QPoint(1, 1), QPoint(399, 299)), RectOf(0));
    EXPECT_EQ(QRect(QPoint(401, 301), QPoint(799, 599)), RectOf(3));
}

TEST_F(LayoutTest, ZoomFollowsTheSwappedCell) {
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    layout.ZoomCell(TRUE, 1);
    const HWND zoomed = layout.GetVideoHwnd(1);
    layout.SwapWindows(1, 2);
    // The zoom stays with index 1 and not with the cell that was zoomed: that cell moves to index
    // 2 and is hidden, and the one taking its place fills the area.
    EXPECT_EQ(1, layout.GetZoomedCell());
    EXPECT_NE(zoomed, layout.GetVideoHwnd(1));
    EXPECT_EQ(QRect(0, 0, 801, 601), RectOf(1));
    EXPECT_FALSE(Window(2)->isVisible());
}

TEST_F(LayoutTest, ZoomCoversTheAreaAndHidesTheOthers) {
    // Without the strips the surface fills the cell, so its size below depends on the frame alone:
    // 801 - 2 by 601 - 2.
    layout.ShowToolStrip(FALSE);
    layout.ShowStatusStrip(FALSE);
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    layout.ZoomCell(TRUE, 2);
    EXPECT_EQ(2, layout.GetZoomedCell());
    EXPECT_EQ(2, layout.GetSelectedWindow());
    EXPECT_EQ(QRect(0, 0, 801, 601), RectOf(2));
    EXPECT_FALSE(Window(0)->isVisible());
    EXPECT_TRUE(layout.IsLargeWindow(2));
    // The surface keeps one pixel free for the frame, drawn in the selection colour.
    EXPECT_EQ(QRect(1, 1, 799, 599), Surface(2)->geometry());
    EXPECT_EQ(QColor(Qt::red), LayoutPixel(0, 300));
    EXPECT_EQ(QColor(Qt::red), LayoutPixel(800, 300));
    layout.ZoomCell(TRUE, 7);  // out of range: ignored
    EXPECT_EQ(2, layout.GetZoomedCell());
    // FALSE ends the zoom of cell 2 although the index passed is 0.
    layout.ZoomCell(FALSE, 0);
    EXPECT_EQ(-1, layout.GetZoomedCell());
    EXPECT_TRUE(Window(0)->isVisible());
    EXPECT_EQ(QRect(QPoint(1, 301), QPoint(399, 599)), RectOf(2));
}

TEST_F(LayoutTest, ALayoutChangeFromANoticeHandlerIsRefused) {
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    std::vector<int> nested;
    // A swap holds the counter while it sends its notice; a handler that
    // changes the layout meanwhile gets -1 and changes nothing.
    parent.answer = [&](ZPlayWndNotice& notice) {
        if (notice.code == PWN_SWAPPED) {
            nested.push_back(layout.SetSplit(3, 3, FALSE));
            nested.push_back(layout.SetSpecialSplit(1, FALSE));
        }
        if (notice.code == PWN_DRAG_QUERY) return 1;
        return 0;
    };
    // Drag cell 3 onto cell 0 with the mouse.
    CVideoWnd* source = Surface(3);
    CVideoWnd* target = Surface(0);
    QTest::mousePress(source, Qt::LeftButton, {}, QPoint(50, 50));
    // The mouse events all go to the pressed widget, so the point over cell 0 is given in the
    // source's coordinates. It lies outside the source, near (-350, -250).
    const QPoint over = source->mapFromGlobal(target->mapToGlobal(QPoint(50, 50)));
    QTest::mouseMove(source, over);
    QTest::mouseRelease(source, Qt::LeftButton, {}, over);
    ASSERT_EQ(1u, parent.Of(PWN_SWAPPED).size());
    EXPECT_EQ((std::vector<int>{-1, -1}), nested);
    EXPECT_EQ(4, layout.GetWindowCount(FALSE));
}

TEST_F(LayoutTest, ASwapFromANoticeHandlerIsRefused) {
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    std::vector<HWND> before;
    for (int k = 0; k < 4; ++k) before.push_back(layout.GetVideoHwnd(k));
    parent.answer = [&](ZPlayWndNotice& notice) {
        // SwapWindows returns nothing, so a refusal can be seen only in the handles afterwards: a
        // nested swap that went through would leave before[2] at index 1.
        if (notice.code == PWN_SWAPPED) layout.SwapWindows(1, 2);
        return notice.code == PWN_DRAG_QUERY ? 1 : 0;
    };
    CVideoWnd* source = Surface(3);
    const QPoint over = source->mapFromGlobal(Surface(0)->mapToGlobal(QPoint(50, 50)));
    QTest::mousePress(source, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(source, over);
    QTest::mouseRelease(source, Qt::LeftButton, {}, over);
    ASSERT_EQ(1u, parent.Of(PWN_SWAPPED).size());
    // Only the dragged pair changed places.
    EXPECT_EQ((std::vector<HWND>{before[3], before[1], before[2], before[0]}),
              (std::vector<HWND>{layout.GetVideoHwnd(0), layout.GetVideoHwnd(1), layout.GetVideoHwnd(2),
                                 layout.GetVideoHwnd(3)}));
    // Outside a handler the same swap is done.
    layout.SwapWindows(1, 2);
    EXPECT_EQ(before[2], layout.GetVideoHwnd(1));
}

TEST_F(LayoutTest, SurfaceNoticesOnlyForWindowsInTheLayout) {
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    layout.SplitCell(0, 2, 2);  // the cell's surface goes: notice 2 about window 0
    ASSERT_EQ(1u, parent.Of(PWN_SURFACE_DESTROYED).size());
    EXPECT_EQ(0, parent.Of(PWN_SURFACE_DESTROYED)[0].index);
    layout.SplitCell(0, 1, 1);  // back to one surface: notice 1
    // The count covers the whole test, so it also shows that neither the grid nor the four
    // sub-window surfaces sent a created notice.
    ASSERT_EQ(1u, parent.Of(PWN_SURFACE_CREATED).size());
    EXPECT_EQ(0, parent.Of(PWN_SURFACE_CREATED)[0].index);
    // Pooled cells are not in the layout: growing the pool says nothing.
    parent.notices.clear();
    layout.ReserveWindows(40);
    layout.ReserveWindows(36);
    EXPECT_TRUE(parent.notices.empty());
}

TEST_F(LayoutTest, UserValuesExtraRecordsAndMouseModes) {
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    layout.SetWndUserValue(2, 77);
    EXPECT_EQ(77, layout.GetWndUserValue(2));
    EXPECT_EQ(0, layout.GetWndUserValue(9));
    unsigned char record[kWndExtraSize];
    // Bytes starting 1, 2, 3 differ from the zero-filled buffer, so a GetWndExtra that copied
    // nothing would fail the comparison.
    for (int i = 0; i < kWndExtraSize; ++i) record[i] = static_cast<unsigned char>(i + 1);
    EXPECT_EQ(1, layout.SetWndExtra(3, record));
    unsigned char back[kWndExtraSize] = {};
    EXPECT_EQ(1, layout.GetWndExtra(3, back));
    EXPECT_EQ(0, std::memcmp(record, back, sizeof(record)));
    // Index 4 is pooled: extra records are taken only for windows in the layout.
    EXPECT_EQ(0, layout.SetWndExtra(4, record));
    EXPECT_EQ(1, layout.SetWndMouseMode(1, 2));
    EXPECT_EQ(2, layout.GetWndMouseMode(1));
    EXPECT_EQ(1, layout.SetWndMouseMode(5, 3));  // pooled cell 1
    // Setting a mouse mode reaches pooled cells, while GetWndMouseMode answers 0 for this one, so
    // the mode is read from the surface itself.
    EXPECT_EQ(3, Surface(5)->MouseMode());
    EXPECT_EQ(0, layout.GetWndMouseMode(5));
}

TEST_F(LayoutTest, SubstituteSurfaceLiesOverTheSurface) {
    layout.ShowToolStrip(FALSE);
    layout.ShowStatusStrip(FALSE);
    ASSERT_EQ(0, layout.SetSplit(2, 2, FALSE));
    CVideoWnd* surface = Surface(1);
    const HWND substitute = layout.CreateSubstituteWnd(1);
    ASSERT_NE(nullptr, substitute);
    EXPECT_EQ(substitute, layout.CreateSubstituteWnd(1));
    QWidget* widget = WidgetFromHandle(substitute);
    EXPECT_EQ(surface->geometry(), widget->geometry());
    EXPECT_FALSE(surface->isVisible());
    EXPECT_EQ(110, GetDlgCtrlID(widget));
    // Resizing the cell resizes both.
    layout.GetWnd()->resize(1001, 801);
    EXPECT_EQ(surface->geometry(), widget->geometry());
    // 1001 less three lines leaves two columns of 499, and 801 leaves two rows of 399; with the
    // strips off the surface fills its cell.
    EXPECT_EQ(QSize(499, 399), widget->size());
    layout.DestroySubstituteWnd(1);
    EXPECT_FALSE(IsWindow(substitute));
    EXPECT_TRUE(surface->isVisible());
    EXPECT_EQ(nullptr, layout.CreateSubstituteWnd(9));
}

}  // namespace
