#pragma once
// What every thread of the system's own has in common: the owner holds its
// std::threads, names them, keeps the request-stop flag and joins them.
// Two kinds derive from it and keep their meanings apart:
//   CZThreadBase (common/)   N workers; Stop asks them to end AND waits for them.
//   ZThread (stream/thread/) one named loop; RequestStop only asks, the owner
//                            joins later (JoinThread).
#include "common/WinEvent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class CZThreadOwner {
public:
    CZThreadOwner();
    // Waits for threads that still run; a derived class asks them to end in
    // its own destructor, before its members go.
    virtual ~CZThreadOwner();
    CZThreadOwner(const CZThreadOwner&) = delete;
    CZThreadOwner& operator=(const CZThreadOwner&) = delete;

    // Asks the threads to end and returns at once. A derived class that must
    // wake its loop overrides this and calls it too.
    virtual void RequestStop();
    // 1 when stop was asked within `ms`, else 0.
    int WaitForStop(uint32_t ms);
    // True while threads are started and not yet joined.
    bool Started() const { return !m_threads.empty(); }

protected:
    // Clears the stop request before the threads start again.
    void ResetStopRequest();
    // Starts one more thread that names itself `name` (cut to 15 bytes) and runs
    // `body`. False when the thread cannot be created.
    bool StartNamedThread(const std::string& name, std::function<void()> body);
    // Waits for every thread; a thread that joins its own owner is let go instead.
    void JoinThreads();

private:
    std::vector<std::thread> m_threads;
    CWinEvent m_stopEvent;
};

// Runs `body` on a named thread of its own and waits for it (for work that
// must not run on the caller's thread). False when no thread could be started.
bool RunOnOwnThread(const std::string& name, std::function<void()> body);

// Starts `body` on a named thread that nobody waits for: only for an object
// whose last release comes on one of its own threads and so hands its
// destruction to another. False when no thread could be started.
bool StartDetachedThread(const std::string& name, std::function<void()> body);
