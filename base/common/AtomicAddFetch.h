#pragma once
// Adds `delta` to a shared 32-bit counter and returns the value after the addition.
#include <atomic>
#include <cstdint>

inline int32_t AtomicAddFetch(int32_t* counter, int32_t delta) {
    return __atomic_add_fetch(counter, delta, __ATOMIC_SEQ_CST);
}

inline int32_t AtomicAddFetch(std::atomic<int32_t>& counter, int32_t delta) {
    uint32_t before = static_cast<uint32_t>(counter.fetch_add(delta));
    return static_cast<int32_t>(before + static_cast<uint32_t>(delta));
}
