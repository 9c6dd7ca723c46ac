/*
 * Wraps one std::thread that names itself, executes the subclass's Run and is joined on request.
 */
#include "stream/thread/ZThread.h"

#include <system_error>

#include "platform/ThreadUtil.h"

ZThread::ZThread(const char* name) : m_name(std::string(name ? name : "").substr(0, 15)) {}

ZThread::~ZThread() { JoinThread(); }

bool ZThread::StartThread() {
    // Stays joinable after Run has returned, so a restart needs JoinThread first.
    if (m_thread.joinable()) return false;
    try {
        m_thread = std::thread([this] {
            SetCurrentThreadName(m_name.c_str());
            Run();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ZThread::JoinThread() {
    if (!m_thread.joinable()) return;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();  // never waits for itself
        return;
    }
    m_thread.join();
}
