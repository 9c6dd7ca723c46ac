#pragma once
// Posted by the live view to its floating channel dialogs when the selection
// (or a right-click) moves to another play window; wParam is the window index.
#include "common/WinTypes.h"

constexpr UINT WM_SELECTED_WINDOW_CHANGED = 4801;
