#pragma once
// What a drawing thread may know about a window without touching its widget:
// whether it exists and is visible, and the size of its client area.
//
// On the user-interface thread the widget is read directly. On any other
// thread the answer is the state last seen on the user-interface thread,
// kept current by a watcher on the widget (installed on first use; until it
// has run, the window counts as hidden). So a drawing thread never waits for
// the user-interface thread.
#include "common/WinTypes.h"

struct WindowState {
    bool exists = false;
    bool known = false;  // seen on the user-interface thread at least once
    bool visible = false;
    int width = 0;
    int height = 0;
};

WindowState ReadWindowState(HWND window);

// The client rectangle {0, 0, width, height}; FALSE when the window is gone.
BOOL GetClientRect(HWND window, RECT* rect);
BOOL IsWindowVisible(HWND window);
