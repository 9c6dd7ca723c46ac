/*
 * Carries calls from other code to the user-interface thread. Enqueue appends under m_mutex and
 * posts a wake, and RunSlice answers it from the event loop, taking calls through TakeRunnable and
 * finishing each so that its sender can go on. RunAll drains the same queue without a time limit,
 * and an open hold narrows both to calls marked duringWaits. Calls run with m_mutex released,
 * because they may enqueue more or open a nested loop.
 */
#include "platform/ui/UiCallQueue.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>

CUiCallQueue& CUiCallQueue::Instance() {
    static CUiCallQueue queue;
    return queue;
}

bool CUiCallQueue::Enqueue(const std::shared_ptr<QueuedCall>& item) {
    QCoreApplication* app = QCoreApplication::instance();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // DropAll remembers the application that went away, so a late post to it is refused
        // instead of queued for a loop that will not run it.
        if (!app || m_closedFor == app) {
            return false;
        }
        if (m_watchedApp != app) {
            m_watchedApp = app;
            // A wake posted to an earlier application says nothing about this one; left set, the
            // flag would keep WakeEventLoop from posting.
            m_wakePosted = false;
            qAddPostRoutine(&CUiCallQueue::OnApplicationGone);
        }
        m_calls.push_back(item);
        if (item->duringWaits) ++m_duringWaits;
        ++m_arrivals;
    }
    m_arrived.notify_all();
    WakeEventLoop(app);
    return true;
}

void CUiCallQueue::WakeEventLoop(QCoreApplication* app) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_wakePosted) return;
        m_wakePosted = true;
    }
    // A wake that finds nothing to run does nothing.
    QMetaObject::invokeMethod(
        app, [] { CUiCallQueue::Instance().RunSlice(); }, Qt::QueuedConnection);
}

void CUiCallQueue::RunSlice() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakePosted = false;  // posts from now on wake the loop again
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSliceMs);
    for (;;) {
        std::shared_ptr<QueuedCall> item;
        QCoreApplication* app = nullptr;
        bool more = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The time is checked between calls only, so a long call is never cut short. With
            // calls of 2 ms each, three start at about 0, 2 and 4 ms, and the check at 6 ms ends
            // the slice.
            if (std::chrono::steady_clock::now() >= end) {
                if (!HasRunnable()) return;
                app = m_watchedApp;
            } else {
                item = TakeRunnable();
                more = item && HasRunnable();
                if (more) app = m_watchedApp;
            }
        }
        if (!item) {
            // Events posted meanwhile (input among them) go first.
            if (app) WakeEventLoop(app);
            return;
        }
        // A call may open a nested loop (a dialog, a menu) that waits on the
        // calls behind it: a wake must be on its way for them.
        if (more && app) WakeEventLoop(app);
        item->call();
        item->Finish(true);
    }
}

std::shared_ptr<QueuedCall> CUiCallQueue::TakeRunnable() {
    auto found = m_calls.begin();
    if (Holding()) {
        // During a hold the first marked call is taken past the others: from A, B, C with only B
        // marked, B goes and A, C keep their order.
        found = std::find_if(m_calls.begin(), m_calls.end(), [](const auto& call) { return call->duringWaits; });
    }
    if (found == m_calls.end()) return nullptr;
    std::shared_ptr<QueuedCall> item = std::move(*found);
    m_calls.erase(found);
    if (item->duringWaits) --m_duringWaits;
    return item;
}

// Call under m_mutex; the m_duringWaits count spares a search of the queue during a hold.
bool CUiCallQueue::HasRunnable() const { return Holding() ? m_duringWaits > 0 : !m_calls.empty(); }

void CUiCallQueue::RunAll() {
    for (;;) {
        std::shared_ptr<QueuedCall> item;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            item = TakeRunnable();
        }
        if (!item) return;
        item->call();
        item->Finish(true);
    }
}

void CUiCallQueue::WaitForArrival(bool uiThread) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t wakes = m_wakes;
    const uint64_t arrivals = m_arrivals;
    // On the user-interface thread a runnable call ends the wait at once; other threads need a
    // counter to change, or the 2 ms to pass.
    m_arrived.wait_for(lock, std::chrono::milliseconds(2),
                       [&] { return (uiThread && HasRunnable()) || m_arrivals != arrivals || m_wakes != wakes; });
}

void CUiCallQueue::WakeWaiters() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_wakes;
    }
    m_arrived.notify_all();
}

void CUiCallQueue::OpenHold() { m_holdDepth.fetch_add(1); }

void CUiCallQueue::CloseHold() {
    // fetch_sub gives the depth before the decrement: 2 means an outer hold is still open, 1 means
    // this was the outermost.
    if (m_holdDepth.fetch_sub(1) != 1) return;
    QCoreApplication* app = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_calls.empty() && m_watchedApp == QCoreApplication::instance()) app = m_watchedApp;
    }
    // The held calls run from the event loop, after the waiting code has gone on.
    if (app) WakeEventLoop(app);
}

void CUiCallQueue::OnApplicationGone() { Instance().DropAll(); }

void CUiCallQueue::DropAll() {
    std::deque<std::shared_ptr<QueuedCall>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closedFor = m_watchedApp;
        m_watchedApp = nullptr;
        m_wakePosted = false;
        dropped.swap(m_calls);
        m_duringWaits = 0;
    }
    for (auto& item : dropped) {
        // Finish(false) releases a blocked sender and tells it the call did not run.
        item->Finish(false);
    }
}
