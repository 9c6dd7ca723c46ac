#pragma once
// The Windows-style numbers the system's windows share, in one place: window
// messages, notification codes, styles, show commands, menu flags, message-box
// types, scroll codes, list formats, hit-test codes and dialog results. They keep their Windows
// values, so code written after the system's message maps reads the same.
// The records that travel with messages are in WindowMessages.h; the system's
// own messages (numbered from WM_USER, common/WinTypes.h) stay beside the
// control or window that sends them.
#include "common/WinTypes.h"

// Window messages.
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_LBUTTONDOWN = 0x0201;

// Hit-test codes: what a point of a window means to the window system.
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;

// Mouse flags carried in wParam of the mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;

// Notification codes: BN_ in the high word of WM_COMMAND's wParam, the others
// in NMHDR::code of WM_NOTIFY.
constexpr int BN_CLICKED = 0;
constexpr UINT NM_RELEASEDCAPTURE = static_cast<UINT>(-16);
constexpr UINT TTN_NEEDTEXTW = static_cast<UINT>(-530);

// Window styles.
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;

// Button styles (the low word of a button's style).
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_LEFTTEXT = 0x0020;
constexpr DWORD BS_RIGHT = 0x0200;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// Menu item flags and pop-up flags.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Message-box types: the buttons in bits 0-3, the icon in bits 4-7.
constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONASTERISK = 0x40;

// Scroll codes in the low word of WM_HSCROLL / WM_VSCROLL's wParam.
constexpr WPARAM SB_LINEUP = 0;    // SB_LINELEFT
constexpr WPARAM SB_LINEDOWN = 1;  // SB_LINERIGHT
constexpr WPARAM SB_PAGEUP = 2;    // SB_PAGELEFT
constexpr WPARAM SB_PAGEDOWN = 3;  // SB_PAGERIGHT

// List column formats.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

// Results of modal dialogs.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
