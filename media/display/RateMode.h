#pragma once
// Where a picture goes inside its window for each rate (aspect) mode.
#include "common/WinTypes.h"

// The destination rectangle inside `window` for a picture of pictureWidth x
// pictureHeight: mode 0 (and any unknown mode) the whole window; 1 the
// picture's aspect; 2 4:3; 3 16:9. Insets are equal on both sides, truncated.
RECT FitRateMode(const RECT& window, int mode, int pictureWidth, int pictureHeight);
