/*
 * Computes window rectangles from sizes alone and touches no window, so callers apply the results
 * themselves. Positions and widths are turned into edges by one helper, because RECT holds right
 * and bottom, not width and height.
 */
#include "plugins/tvwall/models/WallGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

RECT Rect(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

// A fraction of the wall as the CMS may give it, within [0, 1] (NaN and the
// infinities give 0), so the cast below stays within int's range.
float Fraction(float value) { return std::isfinite(value) ? std::min(std::max(value, 0.0f), 1.0f) : 0.0f; }

int Scale(float fraction, int size) { return static_cast<int>(fraction * static_cast<float>(size)); }

}  // namespace

RECT ScreenRect(float x, float y, float length, float width, int panelWidth, int panelHeight) {
    x = Fraction(x);
    y = Fraction(y);
    // Right and bottom are cut from the sum, not from position and size apart: x 0.375 and length
    // 0.375 on 100 pixels give edges 37 and 75. The sum is not held to 1, so a screen can reach
    // past the panel.
    return RECT{Scale(x, panelWidth), Scale(y, panelHeight), Scale(x + Fraction(length), panelWidth),
                Scale(y + Fraction(width), panelHeight)};
}

WallViewLayout LayOutWallView(int cx, int cy, const WallViewSizes& s) {
    WallViewLayout layout{};
    // Both panes start at the margin, so taking it off the height makes them end exactly at the
    // bar's top, cy - barHeight.
    const int paneHeight = cy - s.barHeight - kWallViewMargin;
    layout.left = Rect(0, kWallViewMargin, cx - kWallViewMargin - kWallRightPaneWidth, paneHeight);
    layout.right = Rect(cx - kWallRightPaneWidth, kWallViewMargin, kWallRightPaneWidth, paneHeight);
    // Centres the button pair in the width left of the right pane: cx 1006 and navWidth 40 give
    // (1006 - 206 - 80) / 2 = 360.
    const int x0 = (cx - kWallRightPaneWidth - 2 * s.navWidth) / 2;
    const int y0 = cy - (s.barHeight - s.navHeight) / 2 - s.navHeight;
    layout.wallLeft = Rect(x0, y0, s.navWidth, s.navHeight);
    layout.wallRight = Rect(x0 + s.navWidth, y0, s.navWidth, s.navHeight);
    // Ten mode buttons wide (room for all seven with their gaps), 2 pixels higher.
    layout.modeBar = Rect(cx - 2 * s.navWidth - x0, y0, 10 * s.modeWidth, s.modeHeight + 2);
    layout.keyNumbers = Rect(cx - s.keyWidth - kWallRightPaneWidth,
                             cy - s.barHeight + (s.barHeight - s.keyHeight) / 2 + 3, s.keyWidth, s.keyHeight);
    layout.titleTop = y0 - 5;
    return layout;
}

WallPaneLayout LayOutWallPane(int cx, int cy, int bh, WallPaneList shown) {
    WallPaneLayout layout{};
    // The three buttons and the list together fill cy: buttons up to the shown list's own stack at
    // the top, the later ones sit at the bottom.
    const int listHeight = cy - 3 * bh;
    layout.wallButton = Rect(0, 0, cx, bh);
    switch (shown) {
    case WallPaneList::Walls:
        layout.list = Rect(0, bh, cx, listHeight);
        layout.tourButton = Rect(0, cy - 2 * bh, cx, bh);
        layout.groupButton = Rect(0, cy - bh, cx, bh);
        break;
    case WallPaneList::Tours:
        layout.tourButton = Rect(0, bh, cx, bh);
        layout.list = Rect(0, 2 * bh, cx, listHeight);
        layout.groupButton = Rect(0, cy - bh, cx, bh);
        break;
    case WallPaneList::Groups:
        layout.tourButton = Rect(0, bh, cx, bh);
        layout.groupButton = Rect(0, 2 * bh, cx, bh);
        layout.list = Rect(0, 3 * bh, cx, listHeight);
        break;
    }
    return layout;
}

MatrixConfigLayout LayOutMatrixConfig(int cx, int cy, const MatrixConfigSizes& s) {
    MatrixConfigLayout layout{};
    const int tabY = cy - s.bottom - s.tabHeight;
    layout.wallTab = Rect(s.left + 6, tabY, s.tabWidth, s.tabHeight);
    layout.cameraTab = Rect(s.left + 6 + s.tabWidth, tabY, s.tabWidth, s.tabHeight);
    layout.update = POINT{s.left, 0};
    // The height leaves the page ending 6 pixels above the tabs, at tabY - 6.
    layout.page = Rect(s.left, s.top + s.updateHeight, cx - s.left - s.right,
                       cy - (s.bottom + s.top + s.updateHeight + s.tabHeight + 6));
    return layout;
}
