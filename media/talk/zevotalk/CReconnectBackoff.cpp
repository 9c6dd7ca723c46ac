/*
 * Sets when the next attempt is allowed and how long the following wait will be.
 */
#include "talk/zevotalk/CReconnectBackoff.h"

void CReconnectBackoff::Tried() {
    m_next = m_clock.TickMs() + m_waitMs;
    m_waiting = true;
    // Successive waits are 200, 400, 800, 1600, 3200 and then 5000, as 6400 exceeds the limit.
    m_waitMs = m_waitMs * 2 > kLongestWaitMs ? kLongestWaitMs : m_waitMs * 2;
}

void CReconnectBackoff::Succeeded() {
    m_waiting = false;
    m_waitMs = kFirstWaitMs;
}
