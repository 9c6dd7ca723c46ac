/*
 * Classifies a point by testing the edge band first and the caption afterwards.
 */
#include "plugins/hisvideo/models/DevTreeGeometry.h"

#include "platform/ui/WindowConstants.h"

int DevTreeHitTest(int width, int height, int captionHeight, int x, int y, bool maximised) {
    if (!maximised) {
        const bool left = x < kDevTreeGrip;
        // At width 200 the right band covers x = 197 to 199.
        const bool right = x >= width - kDevTreeGrip;
        const bool top = y < kDevTreeGrip;
        const bool bottom = y >= height - kDevTreeGrip;
        // Corners come before edges, because a corner point also satisfies both single-edge tests
        // and would otherwise size in one direction only.
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    return y < captionHeight ? HTCAPTION : HTCLIENT;
}
