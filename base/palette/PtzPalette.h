#pragma once
// The colours of the PTZ dialog, its pages and the preset window.
#include "common/WinTypes.h"

namespace PtzPalette {

constexpr COLORREF kDialogFace = RGB(33, 33, 33);   // the dialog and the preset window's border
constexpr COLORREF kPageFace = RGB(107, 107, 107);  // the pages and the preset window's inside
constexpr COLORREF kLabelText = RGB(255, 255, 255);
constexpr COLORREF kTabShownText = RGB(238, 238, 238);
constexpr COLORREF kTabHiddenText = RGB(142, 142, 142);
constexpr COLORREF kButtonText = RGB(0, 0, 0);
constexpr COLORREF kButtonHoverText = RGB(238, 238, 238);
constexpr COLORREF kLayerText = RGB(0, 255, 0);   // the 3D layer's mode text over the picture
constexpr COLORREF kLayerFrame = RGB(0, 0, 255);  // the rectangle dragged over the picture

}  // namespace PtzPalette
