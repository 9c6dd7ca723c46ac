#pragma once
// The process's one notice window: a skinned pop-up that shows a title and a
// word-wrapped text at an edge, a corner or the centre of the work area,
// closes by itself after its display time, and can slide in and out or show
// at once and go after a short delay. Hovering keeps it; the close button
// hides it at once; a link text opens the folder of its file.
//
// Show, SetColors and SetMessage may be called from any thread: the window
// is always changed on the user-interface thread.
#include "common/WinTypes.h"
#include "common/ZevoExport.h"

class IZMessageWnd {
public:
    virtual void SetOwner(HWND owner) = 0;
    // Makes the window; the display time becomes (ms, or 3000 for 0) + 2000. Nonzero on success.
    virtual int Create(int ms) = 0;
    // Hides the window and drops one reference; the last one destroys it.
    virtual void Release() = 0;
    virtual void Hide() = 0;
    virtual HWND GetHwnd() = 0;
    // Placement 0 (rect's corner in the work area), 1 centre, 2 top, 3 bottom,
    // 4 left, 5 right, 6 top left, 7 top right, 8 bottom left, 9 bottom right.
    // With keep 0 the rectangle and placement are kept for later repositioning.
    virtual void SetPosition(const RECT* rect, int placement, int keep) = 0;
    virtual void SetWindowText(const wchar_t* text) = 0;
    // 0 none, 1 slide, 2 delayed; a mode 2 stays.
    virtual void SetAnimMode(int mode) = 0;
    virtual void SetColors(COLORREF text, COLORREF second, COLORREF third) = 0;
    // link nonzero: the text opens the folder of `path` when clicked.
    virtual void SetMessage(const wchar_t* title, const wchar_t* text, int link, const wchar_t* path) = 0;
    // Shows (nonzero) or hides (0) with the current animation. 0 when there is no window.
    virtual int Show(int show) = 0;
    // Gives the current showing a display time of ms from now; the next Show goes back to the old one.
    virtual void Restart(int ms) = 0;
};

// The process's notice window with one more reference. The first creation with
// an owner gets the standard set-up (slide, 3000 ms, bottom right).
ZEVO_EXTERN_C IZMessageWnd* ZCreateMessageWnd(HWND owner);
