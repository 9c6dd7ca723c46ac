/*
 * Scales the time between two pictures by how full the ring is, so a backlog shrinks and a sparse
 * ring refills.
 */
#include "playsdk/SmoothPacer.h"

double CSmoothPacer::Factor(int waiting) {
    if (waiting <= 3) return 1 + (4 - waiting) * 0.02;
    if (waiting <= 6) return 1.0;
    return 1 - (waiting - 6) * 0.02;
}

uint32_t CSmoothPacer::Next(uint32_t counter, uint64_t timeMs, int waiting, int room) {
    // 3 waiting in a room of 6 become (36 + 3) / 6 = 6, factor 1.0: a 40 ms step stays 40.
    if (room > 0 && room < 12) waiting = (waiting * 12 + room / 2) / room;
    const bool restarted = timeMs < m_previousTime;
    const bool gap = m_previousCounter != 0 && counter != m_previousCounter + 1;
    if (!restarted && !gap) {
        const uint32_t difference = static_cast<uint32_t>(timeMs) - static_cast<uint32_t>(m_previousTime);
        m_interval = static_cast<uint32_t>(difference * Factor(waiting));
    }
    m_previousTime = timeMs;
    m_previousCounter = counter;
    return m_interval < kMaxWaitMs ? m_interval : kMaxWaitMs;
}
