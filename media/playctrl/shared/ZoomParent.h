#pragma once
// Tells the parent of a zoom render window, with WM_PLAY_RENDER_CLOSED, that
// its zoom changed (lParam 0: it shows nothing any more; otherwise the window
// it now follows). The parent is found on the user-interface thread, where
// widgets live; `send` waits for the answer there, otherwise it is posted.
#include "common/WinTypes.h"

void TellZoomParent(HWND zoomWindow, LPARAM lParam, bool send);
