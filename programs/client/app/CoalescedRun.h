#pragma once
// Runs one job on the user-interface thread one at a time. Requests come from
// any thread; while one is posted and not yet run, further requests merge into
// it, and a request that arrives while the job runs (also from inside a wait of
// the job that keeps running posted calls) makes the job run once more after
// it, never inside it.
#include <atomic>
#include <functional>

class CCoalescedRun {
public:
    // Any thread: true when the caller must post a call of Run (none is waiting).
    bool ShouldPost() { return !m_posted.exchange(true); }
    // User-interface thread, from the posted call: runs `job` now, or, when it
    // is already running further up the stack, once more after it.
    void Run(const std::function<void()>& job);

private:
    std::atomic<bool> m_posted{false};
    bool m_running = false;
    bool m_again = false;
};
