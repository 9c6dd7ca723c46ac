/*
 * Scales, clips and moves rectangles by plain arithmetic on the values passed in; nothing is
 * remembered between calls. Rectangles are half-open: right and bottom lie just outside the area.
 * The two ways of bringing a rectangle inside differ when it is too large: ClampToClient shrinks
 * it, while ShiftInside keeps its size and lets it stick out.
 */
#include "controls/AlphaAreaGeometry.h"

#include <algorithm>

void AlphaAreaGeometry::ScaleRect(RECT& rect, bool toClient, int referenceWidth, int referenceHeight, int clientWidth,
                                  int clientHeight) {
    // A zero size on either side has no factor (a hidden or collapsed window).
    if (referenceWidth == 0 || referenceHeight == 0 || clientWidth == 0 || clientHeight == 0) return;
    double fx;
    double fy;
    if (toClient) {
        fx = static_cast<double>(clientWidth) / referenceWidth;
        fy = static_cast<double>(clientHeight) / referenceHeight;
    } else {
        fx = static_cast<double>(referenceWidth) / clientWidth;
        fy = static_cast<double>(referenceHeight) / clientHeight;
    }
    // Adding 0.5 before the cast rounds non-negative values to the nearest integer. From a width
    // of 1920 to 640 the factor is 1/3, so 100 becomes 33.83 and then 33.
    rect.left = static_cast<int32_t>(fx * rect.left + 0.5);
    rect.right = static_cast<int32_t>(fx * rect.right + 0.5);
    rect.top = static_cast<int32_t>(fy * rect.top + 0.5);
    rect.bottom = static_cast<int32_t>(fy * rect.bottom + 0.5);
}

void AlphaAreaGeometry::ClampToClient(RECT& rect, const RECT& client) {
    // The size is capped before anything moves. With a client of 0 to 100, a rectangle from 50 to
    // 250 gets width 100 and ends at 0 to 100.
    const int width = std::min(rect.right - rect.left, client.right - client.left);
    const int height = std::min(rect.bottom - rect.top, client.bottom - client.top);
    if (rect.left < client.left) {
        rect.left = client.left;
        rect.right = rect.left + width;
    }
    if (rect.top < client.top) {
        rect.top = client.top;
        rect.bottom = rect.top + height;
    }
    if (rect.right > client.right) {
        rect.right = client.right;
        rect.left = rect.right - width;
    }
    if (rect.bottom > client.bottom) {
        rect.bottom = client.bottom;
        rect.top = rect.bottom - height;
    }
}

RECT AlphaAreaGeometry::DrawnRect(POINT start, POINT point, int clientWidth, int clientHeight) {
    RECT r{std::min(start.x, point.x), std::min(start.y, point.y), std::max(start.x, point.x),
           std::max(start.y, point.y)};
    // Only the near sides are cut at 0 and the far sides at the client's size. A drag wholly
    // outside therefore ends with right not above left, or bottom not above top, which IsEmpty
    // reports.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, clientWidth);
    r.bottom = std::min(r.bottom, clientHeight);
    return r;
}

void AlphaAreaGeometry::ShiftInside(RECT& rect, int clientWidth, int clientHeight) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (rect.left < 0) {
        rect.left = 0;
        rect.right = width;
    }
    if (rect.top < 0) {
        rect.top = 0;
        rect.bottom = height;
    }
    // Runs after the left edge, so the right edge wins for an oversized rectangle: width 120 in a
    // client of 100 ends at -20 to 100.
    if (rect.right > clientWidth) {
        rect.right = clientWidth;
        rect.left = clientWidth - width;
    }
    if (rect.bottom > clientHeight) {
        rect.bottom = clientHeight;
        rect.top = clientHeight - height;
    }
}

bool AlphaAreaGeometry::Contains(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}
