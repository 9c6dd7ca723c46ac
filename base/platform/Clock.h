#pragma once
// A wrapping 32-bit millisecond tick, read through an interface so that
// time-outs, retries, heartbeats and pacing can run on simulated time in tests.
#include <cstdint>

class IClock {
public:
    virtual ~IClock();
    // Milliseconds since an arbitrary start; wraps after 2^32 ms.
    virtual uint32_t TickMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// The steady clock of the machine.
IClock& SystemClock();

// A wait time that means "without limit".
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// Milliseconds from `earlier` to `later`, correct across a wrap of the tick.
inline uint32_t TickDiff(uint32_t later, uint32_t earlier) { return later - earlier; }

// Whether `deadline` has been reached at `now`, for deadlines less than 2^31 ms away.
inline bool TickReached(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }
