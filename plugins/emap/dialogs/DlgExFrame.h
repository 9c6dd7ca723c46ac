#pragma once
// The frame of the resizable skinned dialog as plain arithmetic: what a point
// of the window means (caption, an edge or corner to size by, the inside), as
// a window-system hit-test code (HTNOWHERE: leave it to the default handling).

// Sizes of the frame pictures the answers rest on.
struct DlgExFrame {
    int leftBorder = 0;    // width of the left border picture: the sizing band
    int rightBorder = 0;   // width of the right border picture
    int bottomBorder = 0;  // height of the bottom border picture
    int titleHeight = 0;   // height of the title picture
};

// The meaning of client point (x, y) of a window of width x height that is
// neither maximised nor minimised.
int DlgExHitTest(const DlgExFrame& frame, int width, int height, int x, int y);
