#pragma once
// The calls queued for the user-interface thread, in order (internal to this
// library). Unbounded: every entry is either a sender that waits for it or a
// posted call, as with the Windows queues. Dropped (senders released) when the
// application goes.
//
// While the user-interface thread waits (a hold is open, see WaitHold.h) only
// the calls that may run inside a wait are taken: those whose sender blocks
// for the answer and those that only deliver pictures. The others stay in
// order and run once the outermost hold has closed, from the event loop.
//
// The event loop is woken once for a run of posts, and a wake runs calls for
// one slice of time only: past it, input and painting come first and the loop
// is woken again for the rest, so a burst of posts never holds a click for
// longer than a slice.
#include <QCoreApplication>

#include "platform/ui/QueuedCall.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

class CUiCallQueue {
public:
    static CUiCallQueue& Instance();

    // How long one wake of the event loop runs calls before it lets input in.
    static constexpr int kSliceMs = 5;

    bool Enqueue(const std::shared_ptr<QueuedCall>& item);
    // Runs what may run now, calls posted meanwhile included (user-interface thread).
    void RunAll();
    // Waits a short while for a new call or a wake; returns at once when one may run.
    void WaitForArrival(bool uiThread);
    void WakeWaiters();

    // Holds (user-interface thread): while one is open only calls that may run
    // inside a wait are taken. Closing the outermost wakes the event loop for the rest.
    void OpenHold();
    void CloseHold();
    bool Holding() const { return m_holdDepth.load() > 0; }

    void SetFaultsFatal(bool fatal) { m_faultsFatal = fatal; }
    bool FaultsFatal() const { return m_faultsFatal.load(); }

private:
    static void OnApplicationGone();
    void DropAll();
    // Posts one wake unless one is on its way (call without m_mutex).
    void WakeEventLoop(QCoreApplication* app);
    // The wake: runs calls in order for one slice, then wakes the loop again
    // when runnable calls are left.
    void RunSlice();
    // The next call that may run now, or none (under m_mutex).
    std::shared_ptr<QueuedCall> TakeRunnable();
    bool HasRunnable() const;

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::shared_ptr<QueuedCall>> m_calls;
    int m_duringWaits = 0;
    uint64_t m_wakes = 0;
    uint64_t m_arrivals = 0;
    bool m_wakePosted = false;  // a wake is in the event loop's queue
    std::atomic<int> m_holdDepth{0};
    std::atomic<bool> m_faultsFatal{false};
    QCoreApplication* m_watchedApp = nullptr;
    QCoreApplication* m_closedFor = nullptr;
};
