#pragma once
// Rectangle arithmetic of the area editor over a video picture: scaling
// between the picture's own size and the window, and keeping areas inside.
#include "common/WinTypes.h"

class AlphaAreaGeometry {
public:
    // Scales between the reference (picture) size and the client size; each
    // coordinate becomes the integer part of factor x coordinate + 0.5. Nothing
    // happens while either size has a zero width or height.
    static void ScaleRect(RECT& rect, bool toClient, int referenceWidth, int referenceHeight, int clientWidth,
                          int clientHeight);

    // Moves the rectangle into the client rectangle, shrinking it to the
    // client's size when it is larger.
    static void ClampToClient(RECT& rect, const RECT& client);

    // The rectangle spanned by a drag from start to point, normalised and cut
    // to the client area (0, 0, width, height).
    static RECT DrawnRect(POINT start, POINT point, int clientWidth, int clientHeight);

    // Shifts the rectangle back inside (0, 0, width, height) without changing
    // its size: left edge first, then top, right and bottom.
    static void ShiftInside(RECT& rect, int clientWidth, int clientHeight);

    static bool Contains(const RECT& rect, POINT point);
    static bool IsEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }
};
