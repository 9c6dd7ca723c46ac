#pragma once
// A test's wait on real time for a condition that other threads make true.
#include "tests/support/PollUntil.h"

inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs = 10) {
    return PollUntil(condition, timeoutMs, pollMs);
}
