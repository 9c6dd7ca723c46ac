#pragma once
// Where the device tree window is grabbed: it has no system frame, so a press
// on its edges sizes it and a press on its caption moves it, both through the
// window system.
#include <cstdint>

// Hit codes, numbered as the window system numbers them.
enum DevTreeHit : int {
    kDevTreeHitClient = 1,
    kDevTreeHitCaption = 2,
    kDevTreeHitLeft = 10,
    kDevTreeHitRight = 11,
    kDevTreeHitTop = 12,
    kDevTreeHitTopLeft = 13,
    kDevTreeHitTopRight = 14,
    kDevTreeHitBottom = 15,
    kDevTreeHitBottomLeft = 16,
    kDevTreeHitBottomRight = 17,
};

// Edges a size grip moves.
enum DevTreeEdge : uint32_t {
    kDevTreeEdgeNone = 0,
    kDevTreeEdgeLeft = 1,
    kDevTreeEdgeRight = 2,
    kDevTreeEdgeTop = 4,
    kDevTreeEdgeBottom = 8,
};

// The edge band is this many pixels deep.
constexpr int kDevTreeGrip = 3;

// What the point (window coordinates) of a window of width x height with a
// caption of `captionHeight` is: an edge or corner in the outer band (never
// while maximised), else the caption above `captionHeight`, else the client.
int DevTreeHitTest(int width, int height, int captionHeight, int x, int y, bool maximised);

// The edges a hit code moves (none for the caption and the client).
uint32_t DevTreeHitEdges(int hit);

// The window's new rectangle after the pointer moved by (dx, dy) while
// dragging `edges`, never smaller than the minimum size.
struct DevTreeRect {
    int x, y, width, height;
};
DevTreeRect DevTreeResized(const DevTreeRect& start, uint32_t edges, int dx, int dy, int minWidth, int minHeight);
