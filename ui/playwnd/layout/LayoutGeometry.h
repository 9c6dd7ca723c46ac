#pragma once
// The arithmetic of the split layout, kept apart from the widgets so it reads
// (and is tested) as plain rules: cell fractions of the grid and the special
// layouts, where a cell or sub-window lands for a client size, the frame lines
// around a cell, and a cell's video area.
#include <QRect>

#include <vector>

// Where a cell (or a sub-window inside its cell) lies, as fractions of the
// area it is laid out in. A gap is 0 or the border width: it keeps the frame
// line at the area's far edge (right, bottom) or near edge (left, top, used by
// sub-windows only) free.
struct CellFractions {
    float left = 0.0f;
    float right = 1.0f;
    float top = 0.0f;
    float bottom = 1.0f;
    int leftGap = 0;
    int topGap = 0;
    int rightGap = 0;
    int bottomGap = 0;
};

// Cell k = r * cols + c of a rows x cols grid of the layout window.
CellFractions GridCellFractions(int rows, int cols, int index, int border);
// Sub-window k of a cell split rows x cols (gaps on all four outer edges).
CellFractions SubWindowFractions(int rows, int cols, int index, int border);
// The cells of special layout 1, 2 or 3 (6, 8 or 13 cells); empty for another type.
std::vector<CellFractions> SpecialLayoutFractions(int type, int border);
// Number of cells of a special layout, 0 for an unknown type.
int SpecialLayoutCellCount(int type);

// The rectangle of a layout cell in a cx x cy client area: one border line at
// x = 0 and y = 0, between neighbours and at the far edges.
QRect PlaceCell(const CellFractions& cell, int cx, int cy, int border);
// The rectangle of a sub-window in its cell's cx x cy client area: lines only
// between sub-windows.
QRect PlaceSubWindow(const CellFractions& sub, int cx, int cy, int border);

// The outline a cell's frame is drawn on in a W x H area: from (x_left,
// y_top) to (x_right + border, y_bottom + border), where x_right and y_bottom
// are the cell's far lines.
QRect CellOutline(const CellFractions& cell, int width, int height, int border);

// The four border-wide lines of an outline: top, left, right, bottom.
struct OutlineLines {
    QRect top, left, right, bottom;
};
OutlineLines LinesOf(const QRect& outline, int border);

// What decides the video area of an unsplit cell.
struct VideoAreaRules {
    int cx = 0;
    int cy = 0;
    bool toolStrip = false;
    int toolPictureHeight = 0;  // 0: no tool-strip picture (a 12-pixel strip at the top)
    bool statusStrip = false;
    int aspectW = 0;  // 0 in either: fill
    int aspectH = 0;
    bool inset = false;              // 1 pixel free on every side (a zoomed layout)
    bool alwaysLowerBottom = false;  // after the inset the bottom goes down again even without strips
};

constexpr int kToolStripHeight = 12;  // drawn without a picture
constexpr int kStatusStripHeight = 15;

QRect VideoArea(const VideoAreaRules& rules);

// Truncation toward zero of a float fraction of an integer size, as the
// placement rules use it.
int FractionOf(float fraction, int size);
