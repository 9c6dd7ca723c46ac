#pragma once
// The colours of the live video's own dialogs: the tour dialogs and the
// local settings pages.
#include "common/WinTypes.h"

namespace Palette {

constexpr COLORREF kTourDialogFace = RGB(107, 107, 107);     // the tour dialogs' client area
constexpr COLORREF kTourTreeFace = RGB(232, 232, 232);       // the tour tree
constexpr COLORREF kTourIconMask = RGB(255, 0, 0);           // what is see-through in the tour tree's icons
constexpr COLORREF kTourButtonText = RGB(0, 0, 0);           // the arrow buttons' text...
constexpr COLORREF kTourButtonHover = RGB(238, 238, 238);    // ...and while hot
constexpr COLORREF kSettingsRadioFace = RGB(235, 237, 237);  // the alarm page's sound buttons

}  // namespace Palette
