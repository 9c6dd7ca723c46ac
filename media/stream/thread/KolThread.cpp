/*
 * Runs an event loop on its own thread and passes a caller's command into it. Caller and loop
 * share m_slot, m_started and m_running under m_mutex, and wait for changes through m_changed.
 * SendCommand fills the slot and fires the trigger, OnWakeUp takes the command on the loop, and
 * CompleteCommand stores the result.
 */
#include "stream/thread/KolThread.h"

#include "stream/log/KsLog.h"
#include "stream/thread/ZUsageEnvironment.h"
#include "stream/thread/ZpuTaskScheduler.h"

namespace {
constexpr int32_t kWakeUpFailed = -21;
}  // namespace

KolThread::KolThread(const char* name)
    : ZThread(name),
      m_scheduler(std::make_unique<ZpuTaskScheduler>()),
      m_env(ZUsageEnvironment::CreateNew(*m_scheduler)) {}

KolThread::~KolThread() { StopAndWait(); }

bool KolThread::Start() {
    if (!StartThread()) return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Run sets m_started on its failure path too, so this wait also ends when no trigger could be
    // created.
    m_changed.wait(lock, [this] { return m_started; });
    return true;
}

void KolThread::RequestStop() {
    ZThread::RequestStop();
    m_watch = true;
    if (m_wakeTrigger) m_scheduler->TriggerEvent(m_wakeTrigger);
}

void KolThread::StopAndWait() {
    if (!Started()) return;
    RequestStop();
    JoinThread();
}

int KolThread::Run() {
    m_wakeTrigger = m_scheduler->CreateEventTrigger([this] { OnWakeUp(); });
    if (!m_wakeTrigger) {
        KsError("Failed to setup event handle with recv socket GetLastError() = %d.\r\n", errno);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = true;
        m_changed.notify_all();
        return -1;
    }
    // Set from inside the loop, so the flags tell that it is really handling events.
    rtsp::TaskToken startTask = m_scheduler->ScheduleDelayedTask(0, [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = true;
        m_running = true;
        m_changed.notify_all();
    });
    m_scheduler->DoEventLoop(&m_watch);
    // When the stop flag was set before the first step, the task never ran and is still queued.
    m_scheduler->UnscheduleDelayedTask(startTask);
    OnExit();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_started = true;
    // Releases a caller whose command will no longer be answered.
    m_running = false;
    m_changed.notify_all();
    return 0;
}

int32_t KolThread::SendCommand(void* record, int32_t code) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_running) {
        KsError("KolThread failed to send 'C' signal message, thread not running.\r\n");
        return kWakeUpFailed;
    }
    m_slot = CommandSlot{};
    m_slot.code = code;
    m_slot.record = record;
    m_slot.waiting = true;
    // OnWakeUp needs the mutex. An answer that comes before the wait is not lost, since the
    // predicate is tested first.
    lock.unlock();
    m_scheduler->TriggerEvent(m_wakeTrigger);
    lock.lock();
    m_changed.wait(lock, [this] { return m_slot.done || !m_running; });
    const int32_t result = m_slot.done ? m_slot.result : kWakeUpFailed;
    m_slot = CommandSlot{};
    return result;
}

void KolThread::OnWakeUp() {
    int32_t code;
    void* record;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A wake-up from RequestStop finds no new command and ends here.
        if (!m_slot.waiting || m_slot.taken) return;
        m_slot.taken = true;
        code = m_slot.code;
        record = m_slot.record;
    }
    // Called without the mutex, because CompleteCommand locks it.
    int32_t result = ProcessCommand(code, record);
    if (result == kPending) {
        KsTrace("KolThread::processEvents(Procecc is Pending) fCommandResult = %d.\n", result);
        return;
    }
    KsTrace("KolThread::processEvents(Procecc is No Pending) fCommandResult = %d.\n", result);
    CompleteCommand(result);
}

void KolThread::CompleteCommand(int32_t result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ignores a second answer, or one that comes after the slot was cleared.
    if (!m_slot.waiting || !m_slot.taken || m_slot.done) return;
    m_slot.result = result;
    m_slot.done = true;
    m_changed.notify_all();
}
