#pragma once
// Where the main frame's own caption, buttons and borders lie, and what a
// point on the frame means (the frame has no system frame and sizes itself).
#include "common/WinTypes.h"

// Sizes of the skin pictures the geometry rests on (0 for a missing picture).
struct FrameMetrics {
    int titleLeftWidth = 0, titleLeftHeight = 0;
    int titleMidHeight = 0;  // T, the title bar height
    int titleRightWidth = 0, titleRightHeight = 0;
    int iconWidth = 0;
    int closeWidth = 0, closeHeight = 0;
    int maxWidth = 0;
    int minWidth = 0;
    int leftBorderWidth = 0;     // L
    int rightBorderWidth = 0;    // R
    int bottomBorderHeight = 0;  // B
};

enum class CaptionButton { None = 0, Close = 1, MaxRestore = 2, Minimise = 3 };

RECT CloseButtonRect(const FrameMetrics& m, int width);
RECT MaxButtonRect(const FrameMetrics& m, int width);
RECT MinButtonRect(const FrameMetrics& m, int width);
// The button under the point (close, then maximise, then minimise), or None.
CaptionButton CaptionButtonAt(const FrameMetrics& m, int width, int x, int y);

// The window-system hit-test code of client point (x, y) of a frame of width x
// height that is neither maximised nor minimised; HTNOWHERE stands for the default.
int FrameHitTest(const FrameMetrics& m, int width, int height, int x, int y);

// Where the host view lies inside the frame.
RECT HostViewRect(const FrameMetrics& m, int width, int height);
// The left half of the title bar between the borders, repainted with the caption.
RECT CaptionTextRect(const FrameMetrics& m, int width);

// The smallest size of the frame: 850 x 570, or the work area where smaller.
SIZE MinimumFrameSize(int workWidth, int workHeight);

inline bool PointInRect(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
