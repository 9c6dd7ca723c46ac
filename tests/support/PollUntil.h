#pragma once
// The one real-time poll behind the tests' waits for a condition that other
// threads make true; each suite's WaitUntil keeps its own time-out and pace.
#include <chrono>
#include <functional>
#include <thread>

// True once `condition` holds, polled every `pollMs` for up to `timeoutMs`.
inline bool PollUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return condition();
}
