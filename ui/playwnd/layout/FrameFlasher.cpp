/*
 * Keeps a countdown per cell under one mutex: Request starts it, Tick runs it down, and the
 * queries read it from any thread.
 */
#include "playwnd/layout/FrameFlasher.h"

bool CFrameFlasher::Request(const CPanelWnd* cell) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_enabled) return false;
    // The first half-period is already under way: the operator sees the blink
    // at once rather than one period late.
    m_counts[cell] = kHalfPeriods - 1;
    return true;
}

void CFrameFlasher::Tick() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_counts.begin(); it != m_counts.end();) {
        // A fresh count of 15 is odd and shows the flash; ticks alternate it until the 15th
        // removes the entry.
        if (--it->second <= 0) {
            it = m_counts.erase(it);
        } else {
            ++it;
        }
    }
}

int CFrameFlasher::Count(const CPanelWnd* cell) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_counts.find(cell);
    return it == m_counts.end() ? 0 : it->second;
}

bool CFrameFlasher::Empty() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts.empty();
}

void CFrameFlasher::Forget(const CPanelWnd* cell) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_counts.erase(cell);
}

void CFrameFlasher::Disable() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared under the same lock as the map, so no later request can fill it again.
    m_enabled = false;
    m_counts.clear();
}
