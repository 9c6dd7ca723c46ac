#pragma once
// A test's wait on real time for a condition that other threads make true.
#include <chrono>
#include <functional>
#include <thread>

// True once `condition` holds, polled every `pollMs` for up to `timeoutMs`.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return condition();
}
