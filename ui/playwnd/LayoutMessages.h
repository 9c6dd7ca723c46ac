#pragma once
// The numbers the split layout, its cells and their video surfaces share: the
// surfaces' own messages to their cell, the Windows mouse and key messages
// they pass on (kept in this namespace so they never clash with the window
// layer's list), and the control ids of a cell's children.
#include <cstdint>

#include "common/WinTypes.h"

namespace PlayLayout {

// A surface in a non-zero mouse mode wraps its raw input into this message to
// its cell (lParam: VideoMouseRecord*); the cell answers with the owner's
// notice result.
constexpr UINT WM_VIDEOWND_MOUSE = WM_USER + 304;
// A surface whose window was deactivated: the cell ends the drag picture.
constexpr UINT WM_VIDEOWND_DRAGEND = WM_USER + 888;
static_assert(WM_VIDEOWND_MOUSE == 1328 && WM_VIDEOWND_DRAGEND == 1912, "the surfaces' message numbers");

struct VideoMouseRecord {
    uint32_t message;
    uint32_t wParam;
    uint32_t lParam;
};
static_assert(sizeof(VideoMouseRecord) == 12, "message, wParam, lParam");

// Windows messages passed on as raw input, with their Windows numbers.
constexpr UINT kSetCursor = 0x0020;
constexpr UINT kChar = 0x0102;
constexpr UINT kTimer = 0x0113;
constexpr UINT kMouseMove = 0x0200;
constexpr UINT kLButtonDown = 0x0201;
constexpr UINT kLButtonUp = 0x0202;
constexpr UINT kLButtonDblClk = 0x0203;
constexpr UINT kRButtonDown = 0x0204;
constexpr UINT kMButtonDown = 0x0207;
constexpr UINT kMouseWheel = 0x020A;
constexpr UINT kHitClient = 1;  // hit-test code of the client area

// Key and button flags of the mouse messages' wParam.
constexpr uint32_t kMkLButton = 0x0001;
constexpr uint32_t kMkRButton = 0x0002;
constexpr uint32_t kMkShift = 0x0004;
constexpr uint32_t kMkControl = 0x0008;
constexpr uint32_t kMkMButton = 0x0010;

// Control ids of a cell's children.
constexpr int kSurfaceId = 100;
constexpr int kSubstituteId = 110;
constexpr int kSliderId = 5999;
constexpr int kFirstButtonId = 6000;  // + button number; sub-windows: + position from 1
constexpr int kLastButtonId = 6300;
constexpr int kFirstPooledCellId = 4000;  // + active cells when created

constexpr int kBorderWidth = 1;

}  // namespace PlayLayout
