#pragma once
// The colours of the alarm ticker bar.
#include "common/WinTypes.h"

namespace TickerPalette {

constexpr COLORREF kBarFace = RGB(88, 88, 88);
constexpr COLORREF kLineText = RGB(0, 0, 0);

}  // namespace TickerPalette
