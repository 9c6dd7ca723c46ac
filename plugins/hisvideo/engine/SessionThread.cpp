/*
 * Runs one body at a time on a named thread and lets other threads stop or wake it. A stop is
 * signalled twice: through the base class for StopAsked, and through a flag under the wake mutex
 * for WaitUntil.
 */
#include "plugins/hisvideo/engine/SessionThread.h"

#include <chrono>

#include "platform/ui/WindowMessage.h"

SessionThread::~SessionThread() { Stop(); }

bool SessionThread::Start(const std::string& name, std::function<void()> body) {
    // An earlier run is ended first; then both stop signals are cleared, or the new body would see
    // the old request at once.
    Stop();
    ResetStopRequest();
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_stopAsked = false;
    }
    m_finished = false;
    bool started = StartNamedThread(name, [this, body = std::move(body)] {
        body();
        m_finished = true;
        WakeDispatchingWaiters();
    });
    // With no thread to set the flag, it is restored here.
    if (!started) m_finished = true;
    return started;
}

void SessionThread::Stop() {
    if (!Started()) return;
    RequestStop();
    WaitDispatching([this] { return m_finished.load(); });
    // The flag is set while the thread is still returning, so the join is needed too.
    JoinThreads();
}

void SessionThread::RequestStop() {
    CZThreadOwner::RequestStop();
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_stopAsked = true;
    m_wake.notify_all();
}

bool SessionThread::WaitUntil(const std::function<bool()>& ready, uint32_t ms) {
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stopAsked || ready(); });
    return ready();
}

void SessionThread::Wake() {
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_wake.notify_all();
}
