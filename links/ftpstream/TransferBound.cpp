/*
 * Measures a transfer against two times, one restarted by new bytes and one running from its
 * start.
 */
#include "ftpstream/TransferBound.h"

#include <algorithm>

CTransferBound::CTransferBound(IClock& clock, uint32_t stallMs)
    : m_clock(clock), m_stallMs(stallMs), m_start(clock.TickMs()), m_lastBytes(m_start) {}

void CTransferBound::Arrived(uint64_t total) {
    // A repeated count does not restart the stall time.
    if (total > m_received) m_lastBytes = m_clock.TickMs();
    m_received = total;
}

const char* CTransferBound::Exceeded() const {
    const uint32_t now = m_clock.TickMs();
    if (TickDiff(now, m_lastBytes) > m_stallMs) return "nothing arrived for the stall time";
    if (m_capMs != 0 && TickDiff(now, m_start) > m_capMs) return "longer than the time a whole read may take";
    if (TickDiff(now, m_start) > AllowedMs()) return "slower than the minimum rate";
    return nullptr;
}

uint64_t CTransferBound::AllowedMs() const {
    // The larger count serves when the size is unknown or too low: 10000 bytes with a 3000 ms
    // stall time allow 3000 + 610 = 3610 ms.
    const uint64_t size = std::max(m_expected, m_received);
    const uint64_t byRate = m_stallMs + size * 1000 / kMinBytesPerSecond;
    return m_capMs != 0 ? std::min(m_capMs, byRate) : byRate;
}
