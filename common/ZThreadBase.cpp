/*
 * Runs a fixed set of workers around one shared stop event: Start clears it and launches them,
 * each runs ThreadProc with its index, and Stop sets it, joins them and empties the list so that
 * Start can be used again.
 */
#include "common/ZThreadBase.h"

#include "platform/ThreadUtil.h"

#include <system_error>

CZThreadBase::CZThreadBase(int threadCount, const char* threadName)
    : m_threadCount(threadCount < 0 ? 0 : threadCount), m_threadName(threadName == nullptr ? "" : threadName) {}

CZThreadBase::~CZThreadBase() { Stop(); }

int CZThreadBase::Start() {
    if (!m_threads.empty()) return -1;
    m_stopEvent.Create(nullptr, 1);
    // A signal left from an earlier Stop would make the new workers leave at once.
    m_stopEvent.Reset();
    for (int index = 0; index < m_threadCount; ++index) {
        try {
            m_threads.emplace_back([this, index] {
                if (!m_threadName.empty()) SetCurrentThreadName((m_threadName + std::to_string(index)).c_str());
                ThreadProc(index);
            });
        } catch (const std::system_error&) {
            // Workers created before the failure stay in the list, so another Start is refused
            // until Stop has run.
            return -1;
        }
    }
    return 0;
}

void CZThreadBase::Stop() {
    m_stopEvent.Set();
    for (std::thread& thread : m_threads) {
        if (!thread.joinable()) continue;
        // A worker that stops its own object cannot wait for itself.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    m_threads.clear();
}

int CZThreadBase::WaitForStop(uint32_t ms) { return m_stopEvent.Wait(ms); }
