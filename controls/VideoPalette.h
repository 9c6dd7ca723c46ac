#pragma once
// The colours drawn onto video pictures, by role (see Palette.h for the
// windows' own colours).
#include "common/WinTypes.h"

namespace VideoPalette {

// The overlay text a caller puts over a played picture (orange-red).
constexpr COLORREF kOverlayText = RGB(255, 100, 50);

}  // namespace VideoPalette
