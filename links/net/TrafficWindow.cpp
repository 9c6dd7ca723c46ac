/*
 * Keeps a sliding 250 ms sum of moved bytes under one mutex, and maps a rate to a poll interval
 * that shrinks as traffic grows.
 */
#include "net/TrafficWindow.h"

namespace {
constexpr uint32_t kWindowMs = 250;
}

void CTrafficWindow::Add(uint32_t tick, int bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_samples.push_back({tick, bytes});
    m_total += bytes;
}

int CTrafficWindow::Rate(uint32_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Unsigned subtraction keeps the age right when the tick counter wraps past zero.
    while (!m_samples.empty() && now - m_samples.front().tick > kWindowMs) {
        m_total -= m_samples.front().bytes;
        m_samples.pop_front();
    }
    if (m_samples.empty()) return 0;
    const int64_t rate = 4 * m_total;
    return rate > INT32_MAX ? INT32_MAX : static_cast<int>(rate);
}

int TcpPollInterval(int rate) {
    const int k = rate / 1024;
    if (k <= 16) return 30;
    // For k = 24: 40 - 240 / 16 = 25 ms.
    if (k < 32) return 40 - (10 * k / 16);
    if (k < 64) return 30 - (10 * k / 32);
    if (k < 96) return 20 - (5 * k / 32);
    if (k < 128) return 14 - (3 * k / 32);
    return 2;
}
