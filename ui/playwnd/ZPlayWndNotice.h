#pragma once
// Everything a play window tells its owner travels as one message carrying one
// fixed record. The sender zeroes and fills it, sends it synchronously and
// reads `result` and `text` afterwards; the record lives only for the call.
#include <cstddef>
#include <cstdint>

#include "common/WinTypes.h"

// The message every owner receives (wParam: the sending ISeparateWnd*, or 1/0
// for the decoder handshake, 0 for a layout change; lParam: ZPlayWndNotice*).
constexpr UINT WM_PLAYWND_NOTICE = 1500;
// A split-layout window's notice message until SetNotifyMsg sets another.
constexpr UINT kSeparateWndDefaultNotifyMsg = 1324;

// Messages a stream session sends to its play window.
constexpr UINT WM_SESSION_PROMPT = 1035;  // wParam video window, lParam const char* valid during the call
constexpr UINT WM_SESSION_STATUS = 1036;  // the same for the status strip
constexpr UINT WM_SESSION_LINK = 1037;    // wParam 0 lost / 1 restored, lParam the session
constexpr UINT WM_ADAPTIVE_MSG = 1038;    // wParam 1 switched / 0 failed, lParam video window

// Notice codes. Owners' own tool-button, tooltip and slider codes share this
// space and must avoid these values.
enum PlayWndNoticeCode : uint32_t {
    PWN_SURFACE_CREATED = 1,
    PWN_SURFACE_DESTROYED = 2,
    PWN_CLICK = 3,
    PWN_CONTEXT = 4,
    PWN_DBLCLICK = 5,
    PWN_WHEEL_FORWARD = 6,
    PWN_WHEEL_BACKWARD = 7,
    PWN_ESCAPE = 200,
    PWN_SWAPPED = 1325,            // index: (target << 16) | source
    PWN_DECODER_HANDSHAKE = 1326,  // index: the session's video window handle
    PWN_LAYOUT_CHANGED = 1327,     // index: (cells before << 16) | cells after
    PWN_MOUSE = 1328,              // message/wParam/lParam: the raw input
    PWN_DRAG_QUERY = 1329,         // result 1 lets a drag start
    PWN_DROP_QUERY = 1330,         // non-zero result refuses the drop
};

constexpr int kNoticeTextChars = 80;  // UTF-16 units, terminator included

struct ZPlayWndNotice {
    uint32_t code;
    int32_t index;   // window index of the window concerned, see the codes above
    int32_t result;  // 0 when sent; written by the owner
    char16_t text[kNoticeTextChars];
    uint32_t message;  // PWN_MOUSE only
    uint32_t wParam;
    uint32_t lParam;
};

static_assert(sizeof(ZPlayWndNotice) == 184 && offsetof(ZPlayWndNotice, text) == 12 &&
                  offsetof(ZPlayWndNotice, message) == 172,
              "the record every play window and owner shares");
