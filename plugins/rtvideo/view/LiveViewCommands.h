#pragma once
// The live view's commands: the splitter, the bottom bar's buttons and the
// items of a cell's context menu, each code with the handler that runs it for
// the window the menu was opened over. On the user-interface thread.
#include "common/WinTypes.h"

class CZRTVideoView;

// Runs the handler of command `id` for `window`; false for a code without one.
bool RunLiveCommand(CZRTVideoView& view, UINT id, int window);
