#include "platform/ui/WindowMessage.h"

#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowRegistry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace {

// One call waiting for the user-interface thread. A sender waits on it until
// the call has run or has been dropped because the application went away.
struct QueuedCall {
    std::function<void()> call;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool ran = false;

    void Finish(bool didRun) {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ran = didRun;
        finished.notify_all();
    }
};

// The calls queued for the user-interface thread, in order. Unbounded: every
// entry is either a sender that waits for it or a posted message, as with the
// Windows queues. Dropped (senders released) when the application goes.
class CUiCallQueue {
public:
    static CUiCallQueue& Instance() {
        static CUiCallQueue queue;
        return queue;
    }

    bool Enqueue(const std::shared_ptr<QueuedCall>& item) {
        QCoreApplication* app = QCoreApplication::instance();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!app || m_closedFor == app) {
                return false;
            }
            if (m_watchedApp != app) {
                m_watchedApp = app;
                qAddPostRoutine(&CUiCallQueue::OnApplicationGone);
            }
            m_calls.push_back(item);
        }
        m_arrived.notify_all();
        // Wakes the event loop; a wake that finds the queue empty does nothing.
        QMetaObject::invokeMethod(
            app, [] { CUiCallQueue::Instance().RunAll(); }, Qt::QueuedConnection);
        return true;
    }

    void RunAll() {
        for (;;) {
            std::shared_ptr<QueuedCall> item;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_calls.empty()) {
                    return;
                }
                item = std::move(m_calls.front());
                m_calls.pop_front();
            }
            item->call();
            item->Finish(true);
        }
    }

    // Waits a short while for a new call or a wake; returns at once when one is queued.
    void WaitForArrival() {
        std::unique_lock<std::mutex> lock(m_mutex);
        const uint64_t wakes = m_wakes;
        m_arrived.wait_for(lock, std::chrono::milliseconds(2), [&] { return !m_calls.empty() || m_wakes != wakes; });
    }

    void WakeWaiters() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_wakes;
        }
        m_arrived.notify_all();
    }

private:
    static void OnApplicationGone() { Instance().DropAll(); }

    void DropAll() {
        std::deque<std::shared_ptr<QueuedCall>> dropped;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closedFor = m_watchedApp;
            m_watchedApp = nullptr;
            dropped.swap(m_calls);
        }
        for (auto& item : dropped) {
            item->Finish(false);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::shared_ptr<QueuedCall>> m_calls;
    uint64_t m_wakes = 0;
    QCoreApplication* m_watchedApp = nullptr;
    QCoreApplication* m_closedFor = nullptr;
};

}  // namespace

bool IsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool CallOnUiThread(const std::function<void()>& call) {
    if (IsUiThread()) {
        call();
        return true;
    }
    auto item = std::make_shared<QueuedCall>();
    item->call = call;
    if (!CUiCallQueue::Instance().Enqueue(item)) {
        return false;
    }
    std::unique_lock<std::mutex> lock(item->mutex);
    item->finished.wait(lock, [&item] { return item->done; });
    return item->ran;
}

bool PostToUiThread(std::function<void()> call) {
    auto item = std::make_shared<QueuedCall>();
    item->call = std::move(call);
    return CUiCallQueue::Instance().Enqueue(item);
}

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsUiThread()) {
        return CWindowRegistry::Instance().Deliver(window, msg, wParam, lParam);
    }
    if (!IsWindow(window)) {
        return 0;
    }
    LRESULT result = 0;
    CallOnUiThread([&] { result = CWindowRegistry::Instance().Deliver(window, msg, wParam, lParam); });
    return result;
}

BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window)) {
        return FALSE;
    }
    bool queued = PostToUiThread(
        [window, msg, wParam, lParam] { CWindowRegistry::Instance().Deliver(window, msg, wParam, lParam); });
    return queued ? TRUE : FALSE;
}

void DispatchPending() {
    if (IsUiThread()) {
        CUiCallQueue::Instance().RunAll();
    }
}

void WaitDispatching(const std::function<bool()>& done) {
    const bool uiThread = IsUiThread();
    for (;;) {
        if (uiThread) {
            CUiCallQueue::Instance().RunAll();
        }
        if (done()) {
            return;
        }
        CUiCallQueue::Instance().WaitForArrival();
    }
}

void WaitBusyDispatching(const std::function<bool()>& done) {
    if (done()) {
        return;
    }
    if (!IsUiThread()) {
        WaitDispatching(done);
        return;
    }
    CWaitCursor cursor;
    for (;;) {
        CUiCallQueue::Instance().RunAll();
        if (done()) {
            return;
        }
        // Paint and timer events go on (so video cells keep painting); user
        // input waits in the window system's queue until the wait is over.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        if (done()) {
            return;
        }
        CUiCallQueue::Instance().WaitForArrival();
    }
}

void WakeDispatchingWaiters() { CUiCallQueue::Instance().WakeWaiters(); }
