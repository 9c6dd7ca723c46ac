/*
 * Runs a fixed set of numbered workers on the owner's thread list, and stops them by setting the
 * stop event before joining.
 */
#include "common/ZThreadBase.h"

CZThreadBase::CZThreadBase(int threadCount, const char* threadName)
    : m_threadCount(threadCount < 0 ? 0 : threadCount), m_threadName(threadName == nullptr ? "" : threadName) {}

CZThreadBase::~CZThreadBase() { Stop(); }

int CZThreadBase::Start() {
    if (Started()) return -1;
    // The last Stop leaves the event set, so without this new workers would end at once.
    ResetStopRequest();
    for (int index = 0; index < m_threadCount; ++index) {
        const std::string name = m_threadName.empty() ? std::string() : m_threadName + std::to_string(index);
        if (!StartNamedThread(name, [this, index] { ThreadProc(index); })) return -1;
    }
    return 0;
}

void CZThreadBase::Stop() {
    RequestStop();
    JoinThreads();
}
