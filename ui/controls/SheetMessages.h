#pragma once
// The message a sheet sends its pages (SendMessage, lParam 0): wParam 0 when
// the page stops being current (it is hidden right after), wParam 1 each time
// a page is about to be shown. The answer is not read.
#include "common/WinTypes.h"

constexpr UINT WM_PAGE_LEAVE = WM_USER + 6001;  // 7025
static_assert(WM_PAGE_LEAVE == 7025, "the system's message number");

// Ids of the sheets' buttons.
constexpr int ID_PROPSHEET_OK = 3200;
constexpr int ID_PROPSHEET_CANCEL = 3201;
constexpr int ID_PROPSHEET_APPLY = 3202;
constexpr int ID_CUSTOMSHEET_BUTTON1 = 3300;
constexpr int ID_CUSTOMSHEET_BUTTON2 = 3301;
constexpr int ID_CUSTOMSHEET_BUTTON3 = 3302;
constexpr int ID_CUSTOMSHEET_CLOSE = 3303;
constexpr int ID_SHEET_PAGELIST = 0xFFFF;
