#pragma once
// Work that belongs to the outermost event loop: closing the main window,
// closing the plug-in tables and unloading code. A modal dialog, a message
// box, a menu or a wait runs a nested loop, and the code that opened it (a
// plug-in's, say) is still on the user-interface thread's stack under it:
// closing its window or unloading its library there would pull the ground
// from under that code once the loop returns. Such work is posted here and
// runs only once every nested loop has returned.
#include "common/ZevoExport.h"

#include <functional>

// Whether the user-interface thread is inside a nested loop: an event loop
// run inside the application's (QDialog::exec, QMenu::exec, QDrag::exec), a
// wait (WaitHold.h) or a DispatchPending. Code that stands in for the event
// loop (tests' PumpUntil, the application's own exec) is not nested.
ZEVO_EXPORT bool InsideNestedLoop();

// Queues the call for the user-interface thread like PostToUiThread; when its
// turn comes inside a nested loop it waits until the loop has returned and
// runs from the outermost one (calls posted here keep their order). Dropped
// when the application goes first. False when there is no application.
ZEVO_EXPORT bool PostToOutermostLoop(std::function<void()> call);

// Ends what runs a nested loop for the operator, so that work kept for the
// outermost loop can come: closes the open pop-up menus and rejects every
// shown dialog that runs modally or has a title (the non-modal dialogs with a
// title go as well). A modal dialog that refuses its reject is ended anyway.
// Its loop returns once the code above it on the stack has returned.
ZEVO_EXPORT void EndModalWindows();
