#include "plugins/emap/dialogs/DlgExFrame.h"

#include <algorithm>

namespace {

bool Inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

}  // namespace

int DlgExHitTest(const DlgExFrame& frame, int width, int height, int x, int y) {
    const int b = frame.leftBorder;
    const int right = width - b;
    const int bottom = height - b;
    if (Inside(x, y, b, b, right, bottom)) {
        // The grip in the inner bottom-right corner sizes both ways.
        if (Inside(x, y, right - frame.rightBorder, bottom - frame.bottomBorder, right, bottom)) return kHitBottomRight;
        if (Inside(x, y, b, b, right - b, frame.titleHeight)) return kHitCaption;
        return kHitClient;
    }
    if (x <= b && y >= bottom - b) return kHitBottomLeft;
    if (x <= b && y <= b) return kHitTopLeft;
    if (x >= right - b && y <= b) return kHitTopRight;
    if (x >= right - b && y >= bottom - b) return kHitBottomRight;
    if (x <= b) return kHitLeft;
    if (y <= b) return kHitTop;
    if (y >= bottom - b) return kHitBottom;
    if (x >= right - b) return kHitRight;
    return kHitDefault;
}

uint32_t DlgExHitEdges(int hit) {
    switch (hit) {
    case kHitLeft:
        return kEdgeLeft;
    case kHitRight:
        return kEdgeRight;
    case kHitTop:
        return kEdgeTop;
    case kHitBottom:
        return kEdgeBottom;
    case kHitTopLeft:
        return kEdgeTop | kEdgeLeft;
    case kHitTopRight:
        return kEdgeTop | kEdgeRight;
    case kHitBottomLeft:
        return kEdgeBottom | kEdgeLeft;
    case kHitBottomRight:
        return kEdgeBottom | kEdgeRight;
    default:
        return 0;
    }
}

DlgExRect DlgExResized(const DlgExRect& start, uint32_t edges, int dx, int dy, int minWidth, int minHeight) {
    int left = start.x, top = start.y;
    int right = start.x + start.width, bottom = start.y + start.height;
    if (edges & kEdgeLeft) left = std::min(left + dx, right - minWidth);
    if (edges & kEdgeRight) right = std::max(right + dx, left + minWidth);
    if (edges & kEdgeTop) top = std::min(top + dy, bottom - minHeight);
    if (edges & kEdgeBottom) bottom = std::max(bottom + dy, top + minHeight);
    return {left, top, right - left, bottom - top};
}
