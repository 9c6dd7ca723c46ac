#pragma once
// When a talk whose connection failed may connect again: at once the first
// time, then after waits that double from 200 ms up to 5 s, back to the start
// once a device accepts the talk. A refusing or absent device is asked a few
// times a minute, not once per captured block.
#include <cstdint>

#include "platform/Clock.h"

class CReconnectBackoff {
public:
    explicit CReconnectBackoff(IClock& clock) : m_clock(clock) {}

    bool MayTry() const { return !m_waiting || TickReached(m_clock.TickMs(), m_next); }
    // An attempt was made (it may still fail later).
    void Tried();
    // The device accepted the talk.
    void Succeeded();

    static constexpr uint32_t kFirstWaitMs = 200;
    static constexpr uint32_t kLongestWaitMs = 5000;

private:
    IClock& m_clock;
    bool m_waiting = false;
    uint32_t m_next = 0;
    uint32_t m_waitMs = kFirstWaitMs;
};
