#pragma once
// The colours of the TV-wall tab.
#include "common/WinTypes.h"

namespace WallPalette {

constexpr COLORREF kViewFace = RGB(0, 0, 0);           // margins and separators of the tab
constexpr COLORREF kTitleText = RGB(255, 255, 255);    // on the dark title box
constexpr COLORREF kScreenOnline = RGB(58, 110, 165);  // a screen whose decoder is online
constexpr COLORREF kScreenOffline = RGB(53, 53, 53);   // ... offline
constexpr COLORREF kScreenBorder = RGB(0, 0, 0);
constexpr COLORREF kScreenSelected = RGB(255, 0, 0);
constexpr COLORREF kScreenText = RGB(255, 255, 255);  // labels on the screen's face
constexpr COLORREF kWallFace = RGB(107, 107, 107);    // the wall behind its screens
constexpr COLORREF kPaneFace = RGB(232, 232, 232);    // the configuration pane
constexpr COLORREF kTreeFace = RGB(233, 232, 232);    // the wall, tour and group trees; their pictures' mask
constexpr COLORREF kPaneCaption = RGB(60, 60, 60);
constexpr COLORREF kTabText = RGB(0, 0, 0);         // on the pane's light tabs
constexpr COLORREF kCellBack = RGB(179, 179, 179);  // the screen panel's cells
constexpr COLORREF kCellText = RGB(0, 0, 0);
constexpr COLORREF kKeyListButtonText = RGB(40, 40, 40);         // the key-number list's arrow buttons, on light faces
constexpr COLORREF kKeyboardMessageSecond = RGB(160, 160, 160);  // the keyboard's port error notice

}  // namespace WallPalette
