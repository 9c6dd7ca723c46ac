#pragma once
// Sending and posting the system's numbered messages, and running calls on the
// user-interface thread.
//
// SendMessage runs the receiver's handler and returns its answer. On the
// user-interface thread it runs at once; from another thread the call is
// queued for the user-interface thread and the sender waits for the answer.
// The user-interface thread runs queued calls from its event loop; while it
// waits (WaitDispatching, WaitBusyDispatching) it runs only the calls whose
// sender blocks for the answer, so a thread that the user-interface thread
// waits for may send to it without a deadlock (see WaitHold.h).
//
// PostMessage queues the message and returns at once; it is delivered in
// order with every other posted call, after the outermost wait, and dropped
// when the window is gone by then. When the application object goes away,
// waiting senders are released with the answer 0.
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

// Queues the call for the user-interface thread and returns. It runs in order
// with the other posted calls, never inside a wait. False when there is no
// application to run it.
ZEVO_EXPORT bool PostToUiThread(std::function<void()> call);

// Runs the call once every call posted to the user-interface thread before it
// has run (posted behind them), from the outermost event loop
// (OutermostLoop.h); at once when there is no application. For unloading code
// whose posted calls may still wait there, held by a wait, or whose frames
// are on the stack under a nested loop.
ZEVO_EXPORT void RunAfterPostedCalls(const std::function<void()>& call);

// PostToUiThread for a call that only hands a picture to a play cell (a
// repaint): it runs inside waits too, so video goes on. It never frees a model
// or destroys a window.
ZEVO_EXPORT bool PostToUiThreadDuringWaits(std::function<void()> call);

// Runs every queued call and posted message now (user-interface thread only);
// inside a wait only those that may run there. The caller's code stays on the
// stack: what runs here is inside a nested loop (OutermostLoop.h).
ZEVO_EXPORT void DispatchPending();

// Waits until done() is true. On the user-interface thread it keeps running
// the calls whose senders block for the answer meanwhile (never posted calls
// or other events, so no window is repainted or destroyed under the waiting
// code). Callers that need a time-out put it in done().
ZEVO_EXPORT void WaitDispatching(const std::function<bool()>& done);

// WaitDispatching for a caller that blocks on the network or another thread,
// such as a dialog's request to the CMS. On the user-interface thread the
// wait cursor is shown over the application while it waits, blocked senders'
// calls and pictures for play cells keep running, and so do Qt's paint events,
// so video cells go on painting. Posted calls, notices and the ticks of timers
// that may change a model wait for the outermost wait's end (WaitHold.h); user
// input and socket notifications are not delivered until the wait is over. done()
// is tested again whenever WakeDispatchingWaiters is called, and every few
// milliseconds.
ZEVO_EXPORT void WaitBusyDispatching(const std::function<bool()>& done);

// Runs queued calls and posted messages, as the event loop does, until done()
// is true (user-interface thread; elsewhere it waits like WaitDispatching).
// For code that stands in for the event loop (tests, benchmarks); it is no
// wait: code never keeps an item or window pointer across it.
ZEVO_EXPORT void PumpUntil(const std::function<bool()>& done);

// Makes every wait in WaitDispatching test its done() again at once. Any thread.
ZEVO_EXPORT void WakeDispatchingWaiters();
