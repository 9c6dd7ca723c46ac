/*
 * Computes rectangles only, with no window and no state. The first function turns a placement code
 * into the shown and the hidden rectangle; the second gives the positions between them for a
 * slide. Both must treat a code as the same side of the work area, or a slide would not start at
 * the hidden rectangle and end at the target.
 */
#include "messagewnd/MessagePlacement.h"

namespace {

RECT Rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

}  // namespace

bool ComputeMessagePlacement(const RECT& w, const RECT& rect, int width, int height, int placement,
                             MessagePlacement& out) {
    const int centreX = w.left + (w.right - w.left - width) / 2;
    const int centreY = w.top + (w.bottom - w.top - height) / 2;
    const RECT above = Rect(0, w.top - height, width, height);
    const RECT below = Rect(0, w.bottom, width, height);
    auto at = [&](int left, int top) { return Rect(left, top, width, height); };
    // The right edge is set first because the width still depends on the old left edge.
    auto shifted = [&](RECT r, int left) {
        r.right = left + (r.right - r.left);
        r.left = left;
        return r;
    };
    switch (placement) {
    case 0:
        // Only the rectangle's left and top count, as offsets from the work area's corner; target
        // and hidden are equal, so there is no way to slide.
        out.target = out.hidden = at(w.left + rect.left, w.top + rect.top);
        break;
    case 1:
        out.target = out.hidden = at(centreX, centreY);
        break;
    case 2:
        out.target = at(centreX, w.top);
        out.hidden = shifted(above, centreX);
        break;
    case 3:
        out.target = at(centreX, w.bottom - height);
        out.hidden = shifted(below, centreX);
        break;
    case 4:
        out.target = at(w.left, centreY);
        out.hidden = at(w.left - width, centreY);
        break;
    case 5:
        out.target = at(w.right - width, centreY);
        out.hidden = at(w.right, centreY);
        break;
    case 6:
        out.target = at(w.left, w.top);
        out.hidden = shifted(above, w.left);
        break;
    case 7:
        out.target = at(w.right - width, w.top);
        out.hidden = shifted(above, w.right - width);
        break;
    case 8:
        out.target = at(w.left, w.bottom - height);
        out.hidden = shifted(below, w.left);
        break;
    case 9:
        // With a work area of 0, 0, 1920, 1040 and a 300 by 100 window, the target starts at 1620,
        // 940 and the hidden rectangle at 1620, 1040.
        out.target = at(w.right - width, w.bottom - height);
        out.hidden = shifted(below, w.right - width);
        break;
    default:
        return false;
    }
    return true;
}

RECT SlideRect(const RECT& w, const RECT& target, int placement, int step, int steps) {
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    // Multiplying before dividing keeps the precision: 125 at step 3 of 10 gives 37, not 36. Zero
    // steps count as fully shown.
    const int shownHeight = steps > 0 ? height * step / steps : height;
    const int shownWidth = steps > 0 ? width * step / steps : width;
    switch (placement) {
    case 3:
    case 8:
    case 9:
        // With the bottom at 1040 and a height of 100, step 0 puts the top at 1040, step 3 at 1010
        // and step 10 at 940.
        return Rect(target.left, w.bottom - shownHeight, width, height);
    case 2:
    case 6:
    case 7:
        return Rect(target.left, w.top - height + shownHeight, width, height);
    case 4:
        return Rect(w.left - width + shownWidth, target.top, width, height);
    case 5:
        return Rect(w.right - shownWidth, target.top, width, height);
    default:
        return target;
    }
}
