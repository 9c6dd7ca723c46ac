#pragma once
// Simulated time for the channel's tests: only the test moves it. Unlike the
// plain simulated clock, sleeping does not advance it (the channel's 10 ms
// scan waits take a real millisecond instead), so a request never runs out of
// time while the peer is still answering.
#include <chrono>
#include <thread>

#include "platform/Clock.h"
#include "platform/SimulatedClock.h"

class SteppedClock : public SimulatedClock {
public:
    SteppedClock() : SimulatedClock(1000) {}
    void SleepMs(uint32_t) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};
