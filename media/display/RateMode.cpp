/*
 * Fits a rectangle of the chosen aspect into the window by insetting either its sides or its top
 * and bottom.
 */
#include "display/RateMode.h"

RECT FitRateMode(const RECT& window, int mode, int pictureWidth, int pictureHeight) {
    const int w = window.right - window.left, h = window.bottom - window.top;
    double aspect = 0, inverse = 0;
    switch (mode) {
    case 1:
        if (pictureWidth <= 0 || pictureHeight <= 0) return window;
        aspect = double(pictureWidth) / pictureHeight;
        inverse = double(pictureHeight) / pictureWidth;
        break;
    case 2:
        aspect = 4.0 / 3.0;
        inverse = 0.75;
        break;
    case 3:
        aspect = 16.0 / 9.0;
        inverse = 0.5625;
        break;
    default:
        return window;
    }
    // An empty or inverted window comes back as it is, which also keeps h out of the division
    // below when it is 0.
    if (w <= 0 || h <= 0) return window;
    RECT fitted = window;
    const double windowAspect = double(w) / h;
    if (windowAspect > aspect) {
        // A 1000 x 500 window at 4:3 needs 666 columns, so each side moves in by 167.
        int inset = (w - static_cast<int>(h * aspect)) / 2;
        fitted.left += inset;
        fitted.right -= inset;
    } else if (windowAspect < aspect) {
        int inset = (h - static_cast<int>(w * inverse)) / 2;
        // An 800 x 800 window at 16:9 needs 450 lines, so top and bottom move in by 175.
        fitted.top += inset;
        fitted.bottom -= inset;
    }
    return fitted;
}
