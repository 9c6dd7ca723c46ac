#pragma once
// Where the notice window stands and where it rests while hidden, and where a
// slide puts it at each step.
#include "common/WinTypes.h"

struct MessagePlacement {
    RECT target;  // where the window shows
    RECT hidden;  // just outside the work area on the side it slides from
};

// False for a placement outside 0 to 9 (nothing computed). `width` and
// `height` are the window's size.
bool ComputeMessagePlacement(const RECT& workArea, const RECT& rect, int width, int height, int placement,
                             MessagePlacement& out);

// The window's rectangle at `step` of `steps` of a slide: that part of it lies
// inside the work area on its side (bottom for 3, 8, 9; top for 2, 6, 7; left
// for 4; right for 5). Other placements give the target.
RECT SlideRect(const RECT& workArea, const RECT& target, int placement, int step, int steps);
