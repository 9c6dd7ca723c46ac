// The layout arithmetic on its own: fractions, placement, outlines, video areas.
#include <gtest/gtest.h>

#include "playwnd/layout/LayoutGeometry.h"

namespace {

// Checks the layout arithmetic with plain numbers and no window. Cells are placed in two steps:
// one function gives the edges as fractions of the whole, with gaps at the far edges, and
// PlaceCell or PlaceSubWindow turns these into pixels. CellOutline and LinesOf take the same
// fractions to the frame around a cell. VideoArea stands apart and works out the picture's
// rectangle from a cell's size, strips, aspect ratio and inset. Ends are inclusive throughout, as
// QRect::right() is left + width - 1.
struct Span {
    int first;
    int last;
};

TEST(LayoutGeometry, GridOfTwoByTwoLeavesOnePixelLines) {
    // 801 x 601: cells on x 1-399 and 401-799, y 1-299 and 301-599.
    const struct {
        int index;
        Span x;
        Span y;
    } cases[] = {
        {0, {1, 399}, {1, 299}}, {1, {401, 799}, {1, 299}}, {2, {1, 399}, {301, 599}}, {3, {401, 799}, {301, 599}}};
    for (const auto& c : cases) {
        // Half of 801 is cut to 400, which is the middle line, so cell 0 ends at 399 and cell 1
        // starts at 401. The last column gives up one more pixel through its gap and ends at 799,
        // which leaves 800 for the closing line.
        const QRect r = PlaceCell(GridCellFractions(2, 2, c.index, 1), 801, 601, 1);
        EXPECT_EQ(c.x.first, r.left()) << c.index;
        EXPECT_EQ(c.x.last, r.right()) << c.index;
        EXPECT_EQ(c.y.first, r.top()) << c.index;
        EXPECT_EQ(c.y.last, r.bottom()) << c.index;
    }
}

TEST(LayoutGeometry, GridGapsOnlyAtTheFarEdges) {
    for (int k = 0; k < 9; ++k) {
        const CellFractions f = GridCellFractions(3, 3, k, 1);
        // k % 3 is the column and k / 3 the row: cell 8 has both gaps, cell 2 only the right one
        // and cell 4 none.
        EXPECT_EQ(k % 3 == 2 ? 1 : 0, f.rightGap) << k;
        EXPECT_EQ(k / 3 == 2 ? 1 : 0, f.bottomGap) << k;
        EXPECT_EQ(0, f.leftGap);
        EXPECT_EQ(0, f.topGap);
    }
}

TEST(LayoutGeometry, SpecialLayouts) {
    struct Expect {
        int type;
        int index;
        float left, right, top, bottom;
        int rightGap, bottomGap;
    };
    const Expect cases[] = {
        {1, 0, 0.0f, 0.666f, 0.0f, 0.666f, 0, 0},
        {1, 1, 0.666f, 1.0f, 0.0f, 0.333f, 1, 0},
        {1, 3, 0.0f, 0.333f, 0.666f, 1.0f, 0, 1},
        {1, 5, 0.666f, 1.0f, 0.666f, 1.0f, 1, 1},
        // Layout 2 numbers its bottom row from right to left.
        {2, 0, 0.0f, 0.75f, 0.0f, 0.75f, 0, 0},
        {2, 4, 0.75f, 1.0f, 0.75f, 1.0f, 1, 1},
        {2, 5, 0.5f, 0.75f, 0.75f, 1.0f, 0, 1},
        {2, 6, 0.25f, 0.5f, 0.75f, 1.0f, 0, 1},
        {2, 7, 0.0f, 0.25f, 0.75f, 1.0f, 0, 1},
        // Layout 3: the centre, then the ring clockwise from the top-left corner.
        {3, 0, 0.25f, 0.75f, 0.25f, 0.75f, 0, 0},
        {3, 1, 0.0f, 0.25f, 0.0f, 0.25f, 0, 0},
        {3, 4, 0.75f, 1.0f, 0.0f, 0.25f, 1, 0},
        {3, 7, 0.75f, 1.0f, 0.75f, 1.0f, 1, 1},
        {3, 10, 0.0f, 0.25f, 0.75f, 1.0f, 0, 1},
        {3, 12, 0.0f, 0.25f, 0.25f, 0.5f, 0, 0},
    };
    for (const Expect& e : cases) {
        const std::vector<CellFractions> cells = SpecialLayoutFractions(e.type, 1);
        // The size is checked first because the next line indexes the vector without a bounds
        // check.
        ASSERT_EQ(static_cast<size_t>(SpecialLayoutCellCount(e.type)), cells.size());
        const CellFractions& f = cells[e.index];
        EXPECT_FLOAT_EQ(e.left, f.left) << e.type << "/" << e.index;
        EXPECT_FLOAT_EQ(e.right, f.right) << e.type << "/" << e.index;
        EXPECT_FLOAT_EQ(e.top, f.top) << e.type << "/" << e.index;
        EXPECT_FLOAT_EQ(e.bottom, f.bottom) << e.type << "/" << e.index;
        EXPECT_EQ(e.rightGap, f.rightGap) << e.type << "/" << e.index;
        EXPECT_EQ(e.bottomGap, f.bottomGap) << e.type << "/" << e.index;
    }
    EXPECT_EQ(6, SpecialLayoutCellCount(1));
    EXPECT_EQ(8, SpecialLayoutCellCount(2));
    EXPECT_EQ(13, SpecialLayoutCellCount(3));
    // An unknown layout type gives no cells: a count of 0 and an empty vector.
    EXPECT_EQ(0, SpecialLayoutCellCount(4));
    EXPECT_TRUE(SpecialLayoutFractions(4, 1).empty());
}

TEST(LayoutGeometry, SpecialLayoutUsesTheThirdsAsTheyStand) {
    // In 1000 x 1000 the large cell and its right neighbour meet at the line x = 666.
    const std::vector<CellFractions> cells = SpecialLayoutFractions(1, 1);
    const QRect big = PlaceCell(cells[0], 1000, 1000, 1);
    // The line at 666 belongs to neither cell. The large one starts after the outer line at 0 and
    // covers 1 to 665, which is 665 pixels.
    EXPECT_EQ(QRect(1, 1, 665, 665), big);
    const QRect right = PlaceCell(cells[1], 1000, 1000, 1);
    EXPECT_EQ(667, right.left());
    // The right edge is 1000; the line and the gap take one pixel each, so the last pixel is 998
    // and the closing line is at 999.
    EXPECT_EQ(998, right.right());
}

TEST(LayoutGeometry, SubWindowsOfATwoByTwoSplit) {
    // 201 x 201: pixels 0-99 and 101-200, the line at 100.
    const struct {
        int index;
        QRect rect;
    } cases[] = {{0, QRect(QPoint(0, 0), QPoint(99, 99))},
                 {1, QRect(QPoint(101, 0), QPoint(200, 99))},
                 {2, QRect(QPoint(0, 101), QPoint(99, 200))},
                 {3, QRect(QPoint(101, 101), QPoint(200, 200))}};
    for (const auto& c : cases) {
        // Sub-windows have no outer lines, unlike cells: they reach pixels 0 and 200, and only the
        // inner line at 100 is left free.
        EXPECT_EQ(c.rect, PlaceSubWindow(SubWindowFractions(2, 2, c.index, 1), 201, 201, 1)) << c.index;
    }
}

TEST(LayoutGeometry, CellOutlineAndItsLines) {
    // Cell 3 of 2 x 2 in 801 x 601: lines at x 400 and 800, y 300 and 600.
    const QRect outline = CellOutline(GridCellFractions(2, 2, 3, 1), 801, 601, 1);
    EXPECT_EQ(QRect(QPoint(400, 300), QPoint(800, 600)), outline);
    // The corners are not shared out evenly. Top and left both include (400, 300), the right line
    // alone has (800, 300), and the bottom line runs the full width and takes both lower corners.
    const OutlineLines lines = LinesOf(outline, 1);
    EXPECT_EQ(QRect(QPoint(400, 300), QPoint(799, 300)), lines.top);
    EXPECT_EQ(QRect(QPoint(400, 300), QPoint(400, 599)), lines.left);
    EXPECT_EQ(QRect(QPoint(800, 300), QPoint(800, 599)), lines.right);
    EXPECT_EQ(QRect(QPoint(400, 600), QPoint(800, 600)), lines.bottom);
}

TEST(LayoutGeometry, VideoAreas) {
    struct Case {
        const char* name;
        VideoAreaRules rules;
        QRect expected;
    };
    // Fills the rules by name so that a case fits on one row. A picture height of 0 stands for a
    // strip without a picture, and 0 for both aspect values for no fixed ratio.
    auto rules = [](int cx, int cy, bool tool, int picture, bool status, int aw, int ah, bool inset) {
        VideoAreaRules r;
        r.cx = cx;
        r.cy = cy;
        r.toolStrip = tool;
        r.toolPictureHeight = picture;
        r.statusStrip = status;
        r.aspectW = aw;
        r.aspectH = ah;
        r.inset = inset;
        return r;
    };
    // In the tall case a width of 300 at 4:3 gives a height of 225, and (400 - 225) / 2 puts it at
    // y 87. The inset takes one pixel at each side, except above a strip: the 24-pixel band starts
    // at 216, and the area runs right up to 215. A strip without a picture takes its 12 rows from
    // the top.
    const Case cases[] = {
        {"plain", rules(320, 240, false, 0, false, 0, 0, false), QRect(0, 0, 320, 240)},
        // A 24-pixel picture and the status strip: rows 0-200.
        {"both strips", rules(320, 240, true, 24, true, 0, 0, false), QRect(QPoint(0, 0), QPoint(319, 200))},
        {"strip without picture", rules(320, 240, true, 0, false, 0, 0, false), QRect(QPoint(0, 12), QPoint(319, 239))},
        // 4:3 in 400 x 200: 266 wide at x 67.
        {"aspect wide", rules(400, 200, false, 0, false, 4, 3, false), QRect(67, 0, 266, 200)},
        {"aspect tall", rules(300, 400, false, 0, false, 4, 3, false), QRect(0, 87, 300, 225)},
        {"zoomed without strips", rules(320, 240, false, 0, false, 0, 0, true), QRect(1, 1, 318, 238)},
        {"zoomed with a strip", rules(320, 240, true, 24, false, 0, 0, true), QRect(QPoint(1, 1), QPoint(318, 215))},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, VideoArea(c.rules)) << c.name;
}

}  // namespace
