#pragma once
// Where the OSD position dialog puts its one box: the device's OSD frame
// (maxWidth x maxHeight, 704 x 576 when the device reports none) and the
// box's size in that frame.
#include "common/WinTypes.h"

struct OsdFrame {
    int width;
    int height;
};
OsdFrame OsdReferenceFrame(int maxWidth, int maxHeight);

// 60 x 26 for an empty text; else the device's box size when both are at
// least 1; else the text's extent plus 40 x 10.
SIZE OsdBoxSize(bool textEmpty, int width, int height, SIZE textExtent);
RECT OsdBoxRect(int x, int y, SIZE size);
