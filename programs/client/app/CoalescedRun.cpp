#include "client/app/CoalescedRun.h"

void CCoalescedRun::Run(const std::function<void()>& job) {
    m_posted = false;  // requests from now on post a new call
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    do {
        m_again = false;
        job();
    } while (m_again);
    m_running = false;
}
