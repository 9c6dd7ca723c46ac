/*
 * Maps a client point to the hit code of the zone it lies in, testing the inner area first and the
 * surrounding border after it.
 */
#include "plugins/emap/dialogs/DlgExFrame.h"

#include "platform/ui/WindowConstants.h"

namespace {

// Left and top belong to the rectangle, right and bottom do not.
bool Inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

}  // namespace

int DlgExHitTest(const DlgExFrame& frame, int width, int height, int x, int y) {
    // The left border's width serves as the sizing margin on all four sides.
    const int b = frame.leftBorder;
    const int right = width - b;
    const int bottom = height - b;
    if (Inside(x, y, b, b, right, bottom)) {
        // The grip in the inner bottom-right corner sizes both ways.
        if (Inside(x, y, right - frame.rightBorder, bottom - frame.bottomBorder, right, bottom)) return HTBOTTOMRIGHT;
        if (Inside(x, y, b, b, right - b, frame.titleHeight)) return HTCAPTION;
        return HTCLIENT;
    }
    // Corners come before edges, as a corner point also satisfies an edge test.
    if (x <= b && y >= bottom - b) return HTBOTTOMLEFT;
    if (x <= b && y <= b) return HTTOPLEFT;
    if (x >= right - b && y <= b) return HTTOPRIGHT;
    if (x >= right - b && y >= bottom - b) return HTBOTTOMRIGHT;
    if (x <= b) return HTLEFT;
    if (y <= b) return HTTOP;
    if (y >= bottom - b) return HTBOTTOM;
    if (x >= right - b) return HTRIGHT;
    return HTNOWHERE;
}
