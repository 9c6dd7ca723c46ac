#pragma once
// The colours of the map's video pop-ups and their frame.
#include "common/WinTypes.h"

namespace EMapPopupPalette {

constexpr COLORREF kCaptionText = RGB(230, 230, 230);
constexpr COLORREF kBody = RGB(235, 237, 237);
constexpr COLORREF kVideoBack = RGB(179, 179, 179);
constexpr COLORREF kSelectFrame = RGB(255, 0, 0);
constexpr COLORREF kPromptText = RGB(255, 0, 0);

}  // namespace EMapPopupPalette
