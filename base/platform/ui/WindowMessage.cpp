/*
 * Carries calls and window messages to the user-interface thread through the one CUiCallQueue.
 * Blocking sends wrap the call in a QueuedCall marked to run during waits and sleep until it is
 * done; posts return once it is queued. Messages end in CWindowRegistry::Deliver, and the waiting
 * functions alternate between running the queue, testing done() and sleeping until something
 * arrives.
 */
#include "platform/ui/WindowMessage.h"

#include "platform/ui/OutermostCalls.h"
#include "platform/ui/OutermostLoop.h"
#include "platform/ui/QueuedCall.h"
#include "platform/ui/UiCallQueue.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WaitHold.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowRegistry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>
#include <mutex>
#include <optional>

bool IsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool CallOnUiThread(const std::function<void()>& call) {
    if (IsUiThread()) {
        call();
        return true;
    }
    // Shared between this sender and the queue, so neither depends on the other letting go of it
    // last.
    auto item = std::make_shared<QueuedCall>();
    item->call = call;
    // The sender blocks for the answer: it runs inside waits too, so nothing deadlocks.
    item->duringWaits = true;
    // Return before waiting: a call the queue refused would never be marked done.
    if (!CUiCallQueue::Instance().Enqueue(item)) {
        return false;
    }
    std::unique_lock<std::mutex> lock(item->mutex);
    // The predicate covers a call that finished before this wait began, as well as spurious
    // wake-ups. Being done does not mean the call was run, hence the separate ran flag as the
    // answer.
    item->finished.wait(lock, [&item] { return item->done; });
    return item->ran;
}

namespace {

bool Post(std::function<void()> call, bool duringWaits) {
    auto item = std::make_shared<QueuedCall>();
    item->call = std::move(call);
    item->duringWaits = duringWaits;
    return CUiCallQueue::Instance().Enqueue(item);
}

}  // namespace

bool PostToUiThread(std::function<void()> call) { return Post(std::move(call), false); }

bool PostToUiThreadDuringWaits(std::function<void()> call) { return Post(std::move(call), true); }

void RunAfterPostedCalls(const std::function<void()>& call) {
    // When posting is refused the call runs here, on the calling thread, so it is not lost.
    if (!PostToOutermostLoop(call)) call();
}

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsUiThread()) {
        return CWindowRegistry::Instance().Deliver(window, msg, wParam, lParam);
    }
    if (!IsWindow(window)) {
        return 0;
    }
    LRESULT result = 0;
    // Capturing locals by reference works because CallOnUiThread blocks until the call is done. If
    // it could not be run, result keeps its 0.
    CallOnUiThread([&] { result = CWindowRegistry::Instance().Deliver(window, msg, wParam, lParam); });
    return result;
}

BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window)) {
        return FALSE;
    }
    // Captures the handle, not the widget: Deliver looks it up again when the call runs and drops
    // the message if the window has gone.
    bool queued = PostToUiThread(
        [window, msg, wParam, lParam] { CWindowRegistry::Instance().Deliver(window, msg, wParam, lParam); });
    return queued ? TRUE : FALSE;
}

void DispatchPending() {
    if (!IsUiThread()) return;
    // The code that dispatches is on the stack under what runs here.
    COutermostCalls* outermost = COutermostCalls::Of(QCoreApplication::instance());
    outermost->EnterDispatch();
    CUiCallQueue::Instance().RunAll();
    outermost->LeaveDispatch();
}

void PumpUntil(const std::function<bool()>& done) {
    const bool uiThread = IsUiThread();
    for (;;) {
        if (uiThread) CUiCallQueue::Instance().RunAll();
        if (done()) return;
        CUiCallQueue::Instance().WaitForArrival(uiThread);
    }
}

void WaitDispatching(const std::function<bool()>& done) {
    // The hold opens on the user-interface thread alone and closes when this function returns,
    // after done() came true.
    std::optional<CWaitHold> hold;
    if (IsUiThread()) hold.emplace();
    PumpUntil(done);
}

void WaitBusyDispatching(const std::function<bool()>& done) {
    // A condition already met shows no wait cursor and opens no hold.
    if (done()) {
        return;
    }
    if (!IsUiThread()) {
        WaitDispatching(done);
        return;
    }
    CWaitCursor cursor;
    CWaitHold hold;
    for (;;) {
        CUiCallQueue::Instance().RunAll();
        if (done()) {
            return;
        }
        // Painting goes on (so video cells keep painting); user input waits
        // in the window system's queue until the wait is over, and the hold
        // keeps timer ticks that may change a model for afterwards.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        // Events just processed may have met the condition, so test again before sleeping.
        if (done()) {
            return;
        }
        CUiCallQueue::Instance().WaitForArrival(true);
    }
}

void WakeDispatchingWaiters() { CUiCallQueue::Instance().WakeWaiters(); }
