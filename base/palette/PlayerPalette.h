#pragma once
// The colours of the local player window.
#include "common/WinTypes.h"

namespace Palette {

constexpr COLORREF kPlayerFace = RGB(72, 76, 82);            // the window around the picture
constexpr COLORREF kPlayerControlStrip = RGB(41, 41, 41);    // the row of controls below the picture
constexpr COLORREF kPlayerPicture = RGB(0, 0, 0);            // the picture area before a file plays
constexpr COLORREF kPlayerTimeText = RGB(230, 230, 230);     // the time text on the strip (13.9:1)
constexpr COLORREF kPlayerCaptionText = RGB(230, 230, 230);  // the caption drawn in the caption bar
constexpr COLORREF kPlayerSliderChannel = RGB(120, 124, 130);
constexpr COLORREF kPlayerSliderKnob = RGB(230, 230, 230);
constexpr COLORREF kPlayerSliderKnobPressed = RGB(186, 186, 186);
constexpr COLORREF kPlayerSliderTics = RGB(255, 0, 0);
constexpr COLORREF kPlayerSliderEdgeShadow = RGB(41, 41, 41);
constexpr COLORREF kPlayerSliderEdgeLight = RGB(160, 164, 170);

}  // namespace Palette
