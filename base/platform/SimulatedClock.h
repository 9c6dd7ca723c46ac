#pragma once
#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

// Time that only moves when a test moves it.
class SimulatedClock : public IClock {
public:
    explicit SimulatedClock(uint32_t startMs = 0) : m_now(startMs) {}
    uint32_t TickMs() override { return m_now.load(); }
    // Sleeping on simulated time advances it at once.
    void SleepMs(uint32_t ms) override { Advance(ms); }
    void Advance(uint32_t ms) { m_now.fetch_add(ms); }

private:
    std::atomic<uint32_t> m_now;
};
