#pragma once
// One thread of a record session with a stop event of its own. Stop asks the
// thread to end and waits for it; on the user-interface thread the wait keeps
// running posted calls, so a thread that sends to a window meanwhile is served.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "common/ZThreadOwner.h"

class SessionThread : public CZThreadOwner {
public:
    SessionThread() = default;
    ~SessionThread() override;

    // Starts the thread (after a Stop it may start again). False when it cannot.
    bool Start(const std::string& name, std::function<void()> body);
    // Asks and waits; harmless when no thread runs.
    void Stop();
    // True when stop was asked within `ms` (the thread's own waits).
    bool StopAsked(uint32_t ms) { return WaitForStop(ms) != 0; }
    // The thread's wait for what other threads bring: until `ready` holds, stop
    // is asked or `ms` pass. `ready` is checked again at each Wake. True when ready.
    bool WaitUntil(const std::function<bool()>& ready, uint32_t ms);
    // Any thread: what the thread waits for may have changed.
    void Wake();
    void RequestStop() override;

private:
    std::atomic<bool> m_finished{true};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_stopAsked = false;  // under m_wakeMutex
};
