/*
 * Computes the rectangles of the split layout in two stages. Grid and special layouts first become
 * fractions of an area plus border gaps, and the placing functions then turn those into pixels for
 * a client size. Every conversion goes through FractionOf, so edges given by the same fraction
 * land on the same pixel and neighbours meet at one line. VideoArea works apart from this, cutting
 * strips, aspect ratio and inset out of a single cell.
 */
#include "playwnd/layout/LayoutGeometry.h"

namespace {

CellFractions Cell(float left, float right, float top, float bottom, int border) {
    CellFractions cell;
    cell.left = left;
    cell.right = right;
    cell.top = top;
    cell.bottom = bottom;
    // The exact comparison works because the callers pass the far edge as the literal 1, not as a
    // computed value.
    cell.rightGap = right == 1.0f ? border : 0;
    cell.bottomGap = bottom == 1.0f ? border : 0;
    return cell;
}

CellFractions GridFractions(int rows, int cols, int index) {
    const int r = index / cols;
    const int c = index % cols;
    const float colStep = 1.0f / static_cast<float>(cols);
    const float rowStep = 1.0f / static_cast<float>(rows);
    CellFractions cell;
    cell.left = static_cast<float>(c) * colStep;
    cell.right = static_cast<float>(c + 1) * colStep;
    cell.top = static_cast<float>(r) * rowStep;
    cell.bottom = static_cast<float>(r + 1) * rowStep;
    return cell;
}

}  // namespace

// Truncation, not rounding: 0.25 of 1001 is 250.
int FractionOf(float fraction, int size) { return static_cast<int>(fraction * static_cast<float>(size)); }

CellFractions GridCellFractions(int rows, int cols, int index, int border) {
    CellFractions cell = GridFractions(rows, cols, index);
    // The last column is found from the index, since a multiplied step need not come out as
    // exactly 1.0.
    cell.rightGap = index % cols == cols - 1 ? border : 0;
    cell.bottomGap = index / cols == rows - 1 ? border : 0;
    return cell;
}

CellFractions SubWindowFractions(int rows, int cols, int index, int border) {
    CellFractions sub = GridCellFractions(rows, cols, index, border);
    sub.leftGap = index % cols == 0 ? border : 0;
    sub.topGap = index / cols == 0 ? border : 0;
    return sub;
}

// The counts must match the list lengths in SpecialLayoutFractions.
int SpecialLayoutCellCount(int type) {
    switch (type) {
    case 1:
        return 6;
    case 2:
        return 8;
    case 3:
        return 13;
    default:
        return 0;
    }
}

std::vector<CellFractions> SpecialLayoutFractions(int type, int b) {
    // The thirds are the values 0.333 and 0.666 as they stand, not 1/3 and 2/3.
    switch (type) {
    case 1:
        // The order in these lists is the cell index, with the large cell first.
        return {Cell(0, 0.666f, 0, 0.666f, b), Cell(0.666f, 1, 0, 0.333f, b),      Cell(0.666f, 1, 0.333f, 0.666f, b),
                Cell(0, 0.333f, 0.666f, 1, b), Cell(0.333f, 0.666f, 0.666f, 1, b), Cell(0.666f, 1, 0.666f, 1, b)};
    case 2:
        // The bottom row counts from right to left.
        return {Cell(0, 0.75f, 0, 0.75f, b),    Cell(0.75f, 1, 0, 0.25f, b), Cell(0.75f, 1, 0.25f, 0.5f, b),
                Cell(0.75f, 1, 0.5f, 0.75f, b), Cell(0.75f, 1, 0.75f, 1, b), Cell(0.5f, 0.75f, 0.75f, 1, b),
                Cell(0.25f, 0.5f, 0.75f, 1, b), Cell(0, 0.25f, 0.75f, 1, b)};
    case 3:
        // The large centre, then the ring of quarters clockwise from the top-left corner.
        return {Cell(0.25f, 0.75f, 0.25f, 0.75f, b), Cell(0, 0.25f, 0, 0.25f, b), Cell(0.25f, 0.5f, 0, 0.25f, b),
                Cell(0.5f, 0.75f, 0, 0.25f, b),      Cell(0.75f, 1, 0, 0.25f, b), Cell(0.75f, 1, 0.25f, 0.5f, b),
                Cell(0.75f, 1, 0.5f, 0.75f, b),      Cell(0.75f, 1, 0.75f, 1, b), Cell(0.5f, 0.75f, 0.75f, 1, b),
                Cell(0.25f, 0.5f, 0.75f, 1, b),      Cell(0, 0.25f, 0.75f, 1, b), Cell(0, 0.25f, 0.5f, 0.75f, b),
                Cell(0, 0.25f, 0.25f, 0.5f, b)};
    default:
        return {};
    }
}

QRect PlaceCell(const CellFractions& cell, int cx, int cy, int border) {
    // Two columns in a width of 101 with border 1 give x 1 to 49 and 51 to 99, which leaves lines
    // at 0, 50 and 100.
    const int x = border + FractionOf(cell.left, cx);
    const int y = border + FractionOf(cell.top, cy);
    const int w = FractionOf(cell.right, cx) - cell.rightGap - x;
    const int h = FractionOf(cell.bottom, cy) - cell.bottomGap - y;
    return QRect(x, y, w, h);
}

QRect PlaceSubWindow(const CellFractions& sub, int cx, int cy, int border) {
    // The near gaps serve as flags here: a sub-window at the cell's edge starts at 0, without a
    // line. Two columns in a width of 101 with border 1 cover 0 to 49 and 51 to 100.
    const int x = (sub.leftGap ? 0 : border) + FractionOf(sub.left, cx);
    const int y = (sub.topGap ? 0 : border) + FractionOf(sub.top, cy);
    const int right = FractionOf(sub.right, cx);
    const int bottom = FractionOf(sub.bottom, cy);
    return QRect(x, y, right - x, bottom - y);
}

QRect CellOutline(const CellFractions& cell, int width, int height, int border) {
    const int xLeft = FractionOf(cell.left, width);
    const int yTop = FractionOf(cell.top, height);
    const int xRight = FractionOf(cell.right, width) - cell.rightGap;
    const int yBottom = FractionOf(cell.bottom, height) - cell.bottomGap;
    // QRect takes its second corner as inclusive, hence the -1. In the two columns of width 101
    // the outlines span 0 to 50 and 50 to 100, so neighbours share the line at 50.
    return QRect(QPoint(xLeft, yTop), QPoint(xRight + border - 1, yBottom + border - 1));
}

OutlineLines LinesOf(const QRect& outline, int b) {
    const int xLeft = outline.left();
    const int yTop = outline.top();
    // Undoes the inclusive corner of CellOutline to get back the start of the far lines. The right
    // line owns the top right corner and the bottom line both lower ones; top and left overlap in
    // theirs.
    const int xRight = outline.right() + 1 - b;
    const int yBottom = outline.bottom() + 1 - b;
    OutlineLines lines;
    lines.top = QRect(QPoint(xLeft, yTop), QPoint(xRight - 1, yTop + b - 1));
    lines.left = QRect(QPoint(xLeft, yTop), QPoint(xLeft + b - 1, yBottom - 1));
    lines.right = QRect(QPoint(xRight, yTop), QPoint(xRight + b - 1, yBottom - 1));
    lines.bottom = QRect(QPoint(xLeft, yBottom), QPoint(xRight + b - 1, yBottom + b - 1));
    return lines;
}

QRect VideoArea(const VideoAreaRules& rules) {
    // Right and bottom are exclusive until the final QRect.
    int left = 0, top = 0, right = rules.cx, bottom = rules.cy;
    if (rules.toolStrip) {
        if (rules.toolPictureHeight > 0) {
            bottom -= rules.toolPictureHeight;
        } else {
            top = kToolStripHeight;
        }
    }
    if (rules.statusStrip) bottom -= kStatusStripHeight;
    if (rules.aspectW != 0 && rules.aspectH != 0) {
        const int areaW = right - left;
        const int areaH = bottom - top;
        // Cross products compare the two ratios without division, in 64 bits against overflow. For
        // 4:3 in 1920 x 1080, 5760 exceeds 4320, so the width becomes 1440 and left 240. Equal
        // products leave the area whole.
        const long long wide = static_cast<long long>(areaW) * rules.aspectH;
        const long long ratio = static_cast<long long>(rules.aspectW) * areaH;
        if (wide > ratio) {
            const int width = rules.aspectW * areaH / rules.aspectH;
            left = (rules.cx - width) / 2;
            right = left + width;
        } else if (wide < ratio) {
            const int height = rules.cx * rules.aspectH / rules.aspectW;
            // Added to top rather than assigned, so the picture stays centred below a strip at the
            // top.
            top += (areaH - height) / 2;
            bottom = top + height;
        }
    }
    if (rules.inset) {
        ++left;
        ++top;
        --right;
        --bottom;
        // Takes back the inset at the bottom only.
        if (rules.alwaysLowerBottom || rules.toolStrip || rules.statusStrip) ++bottom;
    }
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
