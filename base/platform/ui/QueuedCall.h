#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>

// One call waiting for the user-interface thread. A sender waits on it until
// the call has run or has been dropped because the application went away.
struct QueuedCall {
    std::function<void()> call;
    bool duringWaits = false;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool ran = false;

    // Marks the call done and wakes its sender.
    void Finish(bool didRun) {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ran = didRun;
        finished.notify_all();
    }
};
