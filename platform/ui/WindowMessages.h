#pragma once
// Window message numbers and the records that travel with them. The system's
// own messages keep their Windows numbers so that every library agrees on them.
#include "common/WinTypes.h"

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;

// Button notification carried in the high word of WM_COMMAND's wParam.
constexpr int BN_CLICKED = 0;

// Mouse flags carried in wParam of the mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;

// Results of modal dialogs.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Notification header sent with WM_NOTIFY (and with the controls' own
// notifications): the sender, its control id and the code.
struct NMHDR {
    HWND hwndFrom;
    uintptr_t idFrom;
    UINT code;
};

// Tooltip text request: the receiver fills szText (or points lpszText at its text).
constexpr UINT TTN_NEEDTEXTW = static_cast<UINT>(-530);
struct NMTTDISPINFOW {
    NMHDR hdr;
    wchar_t* lpszText;
    wchar_t szText[80];
    UINT uFlags;
    LPARAM lParam;
};

constexpr LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
constexpr WPARAM MAKEWPARAM(int low, int high) {
    return static_cast<WPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
constexpr int LOWORD(uintptr_t v) { return static_cast<int>(v & 0xFFFF); }
constexpr int HIWORD(uintptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }
constexpr int GET_X_LPARAM(LPARAM v) { return static_cast<int16_t>(v & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }
