#pragma once
// Sending and posting the system's numbered messages, and running calls on the
// user-interface thread.
//
// SendMessage runs the receiver's handler and returns its answer. On the
// user-interface thread it runs at once; from another thread the call is
// queued for the user-interface thread and the sender waits for the answer.
// The user-interface thread runs queued calls from its event loop and also
// while it waits in WaitDispatching, so a thread that the user-interface thread
// waits for may send to it without a deadlock.
//
// PostMessage queues the message and returns at once; it is delivered in
// order with every other queued call, and dropped when the window is gone by
// then. When the application object goes away, waiting senders are released
// with the answer 0.
#include "common/WinTypes.h"
#include "common/ZevoExport.h"

#include <functional>

ZEVO_EXPORT LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// FALSE when the window is not (or no longer) a window or there is no application.
ZEVO_EXPORT BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Whether the calling thread is the user-interface thread (the application's).
ZEVO_EXPORT bool IsUiThread();

// Runs the call on the user-interface thread and waits for it (at once when
// called there). False when there is no application to run it.
ZEVO_EXPORT bool CallOnUiThread(const std::function<void()>& call);

// Queues the call for the user-interface thread and returns. False when there
// is no application to run it.
ZEVO_EXPORT bool PostToUiThread(std::function<void()> call);

// Runs every queued call and posted message now (user-interface thread only).
ZEVO_EXPORT void DispatchPending();

// Waits until done() is true. On the user-interface thread it keeps running
// queued calls and posted messages meanwhile (never other events, so no
// window is repainted or destroyed under the waiting code). Callers that need
// a time-out put it in done().
ZEVO_EXPORT void WaitDispatching(const std::function<bool()>& done);

// WaitDispatching for a caller that blocks on the network or another thread,
// such as a dialog's request to the CMS. On the user-interface thread the
// wait cursor is shown over the application while it waits, posted calls keep
// running, and so do Qt's paint and timer events (with its other posted
// events, such as queued signals), so video cells go on painting. User input
// and socket notifications are not delivered until the wait is over. done()
// is tested again whenever WakeDispatchingWaiters is called, and every few
// milliseconds.
ZEVO_EXPORT void WaitBusyDispatching(const std::function<bool()>& done);

// Makes every wait in WaitDispatching test its done() again at once. Any thread.
ZEVO_EXPORT void WakeDispatchingWaiters();
