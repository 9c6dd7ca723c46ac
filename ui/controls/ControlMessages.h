#pragma once
// The messages and notification codes of the shared controls, sent to the
// control's parent (or owner) with SendMessage.
#include "platform/ui/WindowMessages.h"

constexpr UINT WM_CHECKBOX_CLICKED = WM_USER + 12;  // 1036, lParam NMHDR*
constexpr UINT IBN_PRESSED = 30000;                 // WM_NOTIFY code
constexpr UINT IBN_RELEASED = 30001;                // WM_NOTIFY code
constexpr LRESULT IBN_TRACK_RELEASE = 300;          // answer to IBN_PRESSED asking for IBN_RELEASED
constexpr UINT WM_PAGELIST_SELECT = WM_USER + 123;  // 1147, lParam PageListClickInfo*

static_assert(WM_CHECKBOX_CLICKED == 1036 && WM_PAGELIST_SELECT == 1147, "the system's message numbers");
