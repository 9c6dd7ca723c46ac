#include "plugins/hisvideo/engine/SessionThread.h"

#include "platform/ui/WindowMessage.h"

SessionThread::~SessionThread() { Stop(); }

bool SessionThread::Start(const std::string& name, std::function<void()> body) {
    Stop();
    ResetStopRequest();
    m_finished = false;
    bool started = StartNamedThread(name, [this, body = std::move(body)] {
        body();
        m_finished = true;
        WakeDispatchingWaiters();
    });
    if (!started) m_finished = true;
    return started;
}

void SessionThread::Stop() {
    if (!Started()) return;
    RequestStop();
    WaitDispatching([this] { return m_finished.load(); });
    JoinThreads();
}
