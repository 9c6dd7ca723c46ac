#pragma once
// One thread of a record session with a stop event of its own. Stop asks the
// thread to end and waits for it; on the user-interface thread the wait keeps
// running posted calls, so a thread that sends to a window meanwhile is served.
#include <atomic>
#include <functional>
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

private:
    std::atomic<bool> m_finished{true};
};
