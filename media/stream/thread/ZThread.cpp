/*
 * Starts and joins one named thread through the base class, clearing any earlier stop request
 * before starting.
 */
#include "stream/thread/ZThread.h"

ZThread::ZThread(const char* name) : m_name(std::string(name ? name : "").substr(0, 15)) {}

ZThread::~ZThread() { JoinThread(); }

bool ZThread::StartThread() {
    if (Started()) return false;
    ResetStopRequest();
    return StartNamedThread(m_name, [this] { Run(); });
}

void ZThread::JoinThread() { JoinThreads(); }
