#pragma once
// Per-window timers by id: every tick delivers WM_TIMER (wParam the id) to the
// window's message handler. Setting an id that runs restarts it with the new
// period. Timers end with their window. User-interface thread only.
#include "common/WinTypes.h"
#include "common/ZevoExport.h"

// FALSE when the window is gone.
ZEVO_EXPORT BOOL SetTimer(HWND window, UINT id, UINT elapseMs);
// FALSE when no such timer runs.
ZEVO_EXPORT BOOL KillTimer(HWND window, UINT id);
ZEVO_EXPORT bool IsTimerRunning(HWND window, UINT id);
