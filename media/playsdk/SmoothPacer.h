#pragma once
// The smooth display's rhythm: the interval before the next picture, from the
// pictures' time stamps, stretched a little while few pictures wait and
// shortened while many do.
#include <cstdint>

class CSmoothPacer {
public:
    static constexpr uint32_t kMaxWaitMs = 500;

    // The stretch factor for `waiting` pictures (counted before the take).
    static double Factor(int waiting);

    // The wait before showing this picture (at most kMaxWaitMs). A picture with
    // an earlier time, or one whose counter does not follow the previous one,
    // keeps the previous interval. `room`: the pictures the ring holds at their
    // size; the waiting count is read as its share of a ring of 12.
    uint32_t Next(uint32_t counter, uint64_t timeMs, int waiting, int room = 12);

private:
    uint32_t m_interval = 40;
    uint64_t m_previousTime = 0;
    uint32_t m_previousCounter = 0;
};
