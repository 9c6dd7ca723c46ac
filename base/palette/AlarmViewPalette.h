#pragma once
// The colours of the alarm tab's window.
#include "common/WinTypes.h"

namespace AlarmViewPalette {

constexpr COLORREF kFace = RGB(235, 236, 237);
constexpr COLORREF kTopBand = RGB(0, 0, 0);

}  // namespace AlarmViewPalette
