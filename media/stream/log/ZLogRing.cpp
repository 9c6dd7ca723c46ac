/*
 * Buffers bytes so that writer and reader both work on contiguous memory: Reserve, fill, Commit on
 * one side, Peek and Consume on the other. Nothing here locks, so callers must keep the calls
 * apart.
 */
#include "stream/log/ZLogRing.h"

#include <algorithm>

char* ZLogRing::Reserve(size_t& length) {
    size_t start = 0;
    size_t space = 0;
    // Once a second region exists, new bytes go only there; adding to the first would let them
    // overtake older ones.
    if (m_bSize > 0) {
        start = m_bSize;
        space = m_aStart - m_bSize;
    } else {
        size_t after = m_buffer.size() - (m_aStart + m_aSize);
        size_t before = m_aStart;
        // With 100 bytes and the first region at 60 to 90, 10 remain after and 60 before, so
        // writing restarts at 0.
        if (after >= before) {
            start = m_aStart + m_aSize;
            space = after;
        } else {
            start = 0;
            space = before;
        }
    }
    length = std::min(space, kMaxReservation);
    return length ? m_buffer.data() + start : nullptr;
}

void ZLogRing::Commit(const char* reservation, size_t count) {
    if (!reservation || count == 0) return;
    size_t start = static_cast<size_t>(reservation - m_buffer.data());
    if (m_aSize == 0 && m_bSize == 0) {
        m_aStart = start;
        m_aSize = count;
    } else if (start == m_aStart + m_aSize) {
        m_aSize += count;
    } else {
        m_bSize += count;  // start == m_bSize: the second region grows
    }
}

const char* ZLogRing::Peek(size_t& length) const {
    length = m_aSize;
    return m_aSize ? m_buffer.data() + m_aStart : nullptr;
}

void ZLogRing::Consume(size_t count) {
    // Stops at the end of the first region; the second needs its own Peek.
    count = std::min(count, m_aSize);
    m_aStart += count;
    m_aSize -= count;
    if (m_aSize == 0) {
        // The second region becomes the readable one.
        m_aStart = 0;
        m_aSize = m_bSize;
        m_bSize = 0;
    }
}
