#pragma once
// The colours of the electronic map.
#include "common/WinTypes.h"

namespace EMapPalette {

constexpr COLORREF kLayerBackground = RGB(179, 179, 179);  // around the map picture
constexpr COLORREF kElementName = RGB(0, 0, 0);
constexpr COLORREF kOverviewFace = RGB(220, 220, 220);
constexpr COLORREF kOverviewBorder = RGB(150, 180, 20);

}  // namespace EMapPalette
