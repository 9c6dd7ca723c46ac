/*
 * Computes the frame's layout and hit areas purely from the picture sizes and the current frame
 * size, keeping no state. The caption buttons form a chain from the right edge, each placed
 * against the left side of the one before, so a change to the close button moves all three.
 */
#include "client/models/FrameGeometry.h"

#include <algorithm>

#include "platform/ui/WindowConstants.h"

// With width 1000, titleRightWidth 20 and closeWidth 30, the button spans x from 940 to 970.
RECT CloseButtonRect(const FrameMetrics& m, int width) {
    const int right = width - m.titleRightWidth - 10;
    return RECT{right - m.closeWidth, 3, right, 3 + m.closeHeight};
}

RECT MaxButtonRect(const FrameMetrics& m, int width) {
    const RECT close = CloseButtonRect(m, width);
    return RECT{close.left - m.maxWidth, 3, close.left, 3 + m.closeHeight};
}

RECT MinButtonRect(const FrameMetrics& m, int width) {
    const RECT max = MaxButtonRect(m, width);
    return RECT{max.left - m.minWidth, 3, max.left, 3 + m.closeHeight};
}

// Neighbours share an edge, but PointInRect leaves out the right side, so a point there belongs to
// the button on its right.
CaptionButton CaptionButtonAt(const FrameMetrics& m, int width, int x, int y) {
    if (PointInRect(CloseButtonRect(m, width), x, y)) return CaptionButton::Close;
    if (PointInRect(MaxButtonRect(m, width), x, y)) return CaptionButton::MaxRestore;
    if (PointInRect(MinButtonRect(m, width), x, y)) return CaptionButton::Minimise;
    return CaptionButton::None;
}

int FrameHitTest(const FrameMetrics& m, int width, int height, int x, int y) {
    // The left border width and the bottom border height serve for all four sides.
    const int L = m.leftBorderWidth;
    const int B = m.bottomBorderHeight;
    // The interior goes first, so the doubled margins below only lengthen the corners. With L and
    // B 4 in a 100 x 100 frame, (93, 50) is client, (93, 2) is top right and (90, 2) is top.
    // Corners must precede the plain sides, which would otherwise swallow them.
    if (x >= L && x < width - L && y >= B && y < height - B) return HTCLIENT;
    if (x <= L && y >= height - 2 * B) return HTBOTTOMLEFT;
    if (x <= L && y <= B) return HTTOPLEFT;
    if (x >= width - 2 * L && y <= B) return HTTOPRIGHT;
    if (x >= width - 2 * L && y >= height - 2 * B) return HTBOTTOMRIGHT;
    if (x <= L) return HTLEFT;
    if (y <= B) return HTTOP;
    if (y >= height - 2 * B) return HTBOTTOM;
    if (x >= width - 2 * L) return HTRIGHT;
    return HTNOWHERE;
}

RECT HostViewRect(const FrameMetrics& m, int width, int height) {
    return RECT{m.leftBorderWidth, m.titleMidHeight, width - m.rightBorderWidth, height - m.bottomBorderHeight};
}

RECT CaptionTextRect(const FrameMetrics& m, int width) {
    const int left = m.leftBorderWidth;
    return RECT{left, 0, left + (width - m.rightBorderWidth - left) / 2, m.titleMidHeight};
}

SIZE MinimumFrameSize(int workWidth, int workHeight) {
    // A work area of 800 x 600 gives 800 x 570.
    return SIZE{std::min(850, workWidth), std::min(570, workHeight)};
}
