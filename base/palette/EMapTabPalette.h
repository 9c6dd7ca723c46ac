#pragma once
// The colours of the e-map tab around the map: its tree panel, the alarm
// linkage list and the bottom bar.
#include "common/WinTypes.h"

namespace EMapTabPalette {

constexpr COLORREF kManagerFace = RGB(179, 179, 179);
constexpr COLORREF kStrip = RGB(0, 0, 0);  // the lines between the panels
constexpr COLORREF kTreeFace = RGB(233, 232, 232);
constexpr COLORREF kTreeText = RGB(0, 0, 0);
constexpr COLORREF kTitleText = RGB(60, 60, 60);
constexpr COLORREF kLinkageFace = RGB(235, 236, 237);
constexpr COLORREF kHeaderText = RGB(0, 0, 0);
constexpr COLORREF kHeaderLine = RGB(209, 210, 212);
constexpr COLORREF kHeaderFace = RGB(107, 107, 107);
constexpr COLORREF kRowFace = RGB(255, 255, 255);
constexpr COLORREF kRowText = RGB(0, 0, 0);
constexpr COLORREF kVisitedText = RGB(109, 109, 109);  // a go-map icon that was used

}  // namespace EMapTabPalette
