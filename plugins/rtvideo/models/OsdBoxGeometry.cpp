/*
 * Computes the reference frame, the size and the rectangle of the OSD box, with fixed fallbacks
 * where the device reports no usable size.
 */
#include "plugins/rtvideo/models/OsdBoxGeometry.h"

OsdFrame OsdReferenceFrame(int maxWidth, int maxHeight) {
    if (maxWidth < 1 || maxHeight < 1) return {704, 576};
    return {maxWidth, maxHeight};
}

SIZE OsdBoxSize(bool textEmpty, int width, int height, SIZE textExtent) {
    if (textEmpty) return {60, 26};
    if (width >= 1 && height >= 1) return {width, height};
    return {textExtent.cx + 40, textExtent.cy + 10};
}

// At (10, 20) a 60 x 26 box ends at right 70 and bottom 46.
RECT OsdBoxRect(int x, int y, SIZE size) { return {x, y, x + size.cx, y + size.cy}; }
