#pragma once
// The frame of the resizable skinned dialog as plain arithmetic: what a point
// of the window means (caption, an edge or corner to size by, the inside) and
// the rectangle a sizing drag leads to.
#include <cstdint>

// Answers of the hit test, with the values the window system gives them.
enum DlgExHit : int {
    kHitDefault = 0,  // leave it to the window's default handling
    kHitClient = 1,
    kHitCaption = 2,
    kHitLeft = 10,
    kHitRight = 11,
    kHitTop = 12,
    kHitTopLeft = 13,
    kHitTopRight = 14,
    kHitBottom = 15,
    kHitBottomLeft = 16,
    kHitBottomRight = 17,
};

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

// Edges a sizing hit moves (bits below), 0 for every other answer.
constexpr uint32_t kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8;
uint32_t DlgExHitEdges(int hit);

struct DlgExRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window rectangle after dragging `edges` by (dx, dy) from `start`, never
// smaller than minWidth x minHeight (the opposite edges stay where they were).
DlgExRect DlgExResized(const DlgExRect& start, uint32_t edges, int dx, int dy, int minWidth, int minHeight);
