#pragma once
// Colours of the video parameter pages and the picture parameter dialog.
#include "common/WinTypes.h"

namespace VideoPagePalette {

constexpr COLORREF kPageGround = RGB(235, 237, 237);         // the IR-cut radio buttons and the image sliders
constexpr COLORREF kPictureDialogFace = RGB(107, 107, 107);  // the picture parameter dialog's client area
constexpr COLORREF kPictureDialogText = RGB(255, 255, 255);  // its labels, 5.3:1 on that face

}  // namespace VideoPagePalette
