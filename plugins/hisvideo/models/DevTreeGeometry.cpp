#include "plugins/hisvideo/models/DevTreeGeometry.h"

int DevTreeHitTest(int width, int height, int captionHeight, int x, int y, bool maximised) {
    if (!maximised) {
        const bool left = x < kDevTreeGrip;
        const bool right = x >= width - kDevTreeGrip;
        const bool top = y < kDevTreeGrip;
        const bool bottom = y >= height - kDevTreeGrip;
        if (top && left) return kDevTreeHitTopLeft;
        if (top && right) return kDevTreeHitTopRight;
        if (bottom && left) return kDevTreeHitBottomLeft;
        if (bottom && right) return kDevTreeHitBottomRight;
        if (left) return kDevTreeHitLeft;
        if (right) return kDevTreeHitRight;
        if (top) return kDevTreeHitTop;
        if (bottom) return kDevTreeHitBottom;
    }
    return y < captionHeight ? kDevTreeHitCaption : kDevTreeHitClient;
}

uint32_t DevTreeHitEdges(int hit) {
    switch (hit) {
    case kDevTreeHitLeft:
        return kDevTreeEdgeLeft;
    case kDevTreeHitRight:
        return kDevTreeEdgeRight;
    case kDevTreeHitTop:
        return kDevTreeEdgeTop;
    case kDevTreeHitTopLeft:
        return kDevTreeEdgeTop | kDevTreeEdgeLeft;
    case kDevTreeHitTopRight:
        return kDevTreeEdgeTop | kDevTreeEdgeRight;
    case kDevTreeHitBottom:
        return kDevTreeEdgeBottom;
    case kDevTreeHitBottomLeft:
        return kDevTreeEdgeBottom | kDevTreeEdgeLeft;
    case kDevTreeHitBottomRight:
        return kDevTreeEdgeBottom | kDevTreeEdgeRight;
    default:
        return kDevTreeEdgeNone;
    }
}

DevTreeRect DevTreeResized(const DevTreeRect& start, uint32_t edges, int dx, int dy, int minWidth, int minHeight) {
    DevTreeRect r = start;
    if (edges & kDevTreeEdgeRight) r.width = start.width + dx;
    if (edges & kDevTreeEdgeBottom) r.height = start.height + dy;
    if (edges & kDevTreeEdgeLeft) r.width = start.width - dx;
    if (edges & kDevTreeEdgeTop) r.height = start.height - dy;
    if (r.width < minWidth) r.width = minWidth;
    if (r.height < minHeight) r.height = minHeight;
    // The left and top edges move; the opposite edges stay where they were.
    if (edges & kDevTreeEdgeLeft) r.x = start.x + start.width - r.width;
    if (edges & kDevTreeEdgeTop) r.y = start.y + start.height - r.height;
    return r;
}
