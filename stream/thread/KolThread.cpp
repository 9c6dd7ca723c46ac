/*
 * Runs an event loop on a thread and executes other threads' commands there. A single slot guarded
 * by mutex_ carries code, record and result: SendCommand fills it and triggers the loop, OnWakeUp
 * takes it, and CompleteCommand stores the result and wakes the sender. A command that reports
 * pending leaves the sender asleep until CompleteCommand is called later.
 */
#include "stream/thread/KolThread.h"

#include "stream/log/KsLog.h"
#include "stream/thread/ZUsageEnvironment.h"
#include "stream/thread/ZpuTaskScheduler.h"

namespace {
constexpr int32_t kIdleCode = -17;
constexpr int32_t kIdleResult = -18;
constexpr int32_t kWakeUpFailed = -21;
}  // namespace

KolThread::KolThread(const char* name)
    : ZThread(name),
      scheduler_(std::make_unique<ZpuTaskScheduler>()),
      env_(ZUsageEnvironment::CreateNew(*scheduler_)) {}

KolThread::~KolThread() { StopAndWait(); }

bool KolThread::Start() {
    if (!StartThread()) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    // started_ is also set when the trigger could not be made, so true means the thread ran;
    // whether commands are accepted is told by running_.
    changed_.wait(lock, [this] { return started_; });
    return true;
}

void KolThread::RequestStop() {
    ZThread::RequestStop();
    // Set before the trigger, so the loop finds it when woken.
    watch_ = true;
    if (wakeTrigger_) scheduler_->TriggerEvent(wakeTrigger_);
}

void KolThread::StopAndWait() {
    if (!Started()) return;
    RequestStop();
    JoinThread();
}

int KolThread::Run() {
    wakeTrigger_ = scheduler_->CreateEventTrigger([this] { OnWakeUp(); });
    if (!wakeTrigger_) {
        KsError("Failed to setup event handle with recv socket GetLastError() = %d.\r\n", errno);
        std::lock_guard<std::mutex> lock(mutex_);
        started_ = true;
        changed_.notify_all();
        return -1;
    }
    // Runs inside the loop, so running_ turns true only once the loop handles events.
    rtsp::TaskToken startTask = scheduler_->ScheduleDelayedTask(0, [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        started_ = true;
        running_ = true;
        changed_.notify_all();
    });
    scheduler_->DoEventLoop(&watch_);
    scheduler_->UnscheduleDelayedTask(startTask);
    OnExit();
    std::lock_guard<std::mutex> lock(mutex_);
    // Set again for a loop stopped before its start task ran, or Start would wait forever.
    // Clearing running_ frees a sender still waiting, with kWakeUpFailed.
    started_ = true;
    running_ = false;
    changed_.notify_all();
    return 0;
}

int32_t KolThread::SendCommand(void* record, int32_t code) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!running_) {
        KsError("KolThread failed to send 'C' signal message, thread not running.\r\n");
        return kWakeUpFailed;
    }
    code_ = code;
    record_ = record;
    result_ = kIdleResult;
    waiting_ = true;
    taken_ = false;
    done_ = false;
    lock.unlock();
    scheduler_->TriggerEvent(wakeTrigger_);
    lock.lock();
    // The result may already be there; the predicate is tested before sleeping.
    changed_.wait(lock, [this] { return done_ || !running_; });
    int32_t result = done_ ? result_ : kWakeUpFailed;
    code_ = kIdleCode;
    record_ = nullptr;
    result_ = kIdleResult;
    waiting_ = false;
    taken_ = false;
    done_ = false;
    return result;
}

void KolThread::OnWakeUp() {
    int32_t code;
    void* record;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // RequestStop fires the same trigger without a command, and a repeated trigger must not
        // run one twice.
        if (!waiting_ || taken_) return;
        taken_ = true;
        code = code_;
        record = record_;
    }
    // Called without the lock, because the command may itself reach CompleteCommand, which takes
    // it.
    int32_t result = ProcessCommand(code, record);
    if (result == kPending) {
        KsTrace("KolThread::processEvents(Procecc is Pending) fCommandResult = %d.\n", result);
        return;
    }
    KsTrace("KolThread::processEvents(Procecc is No Pending) fCommandResult = %d.\n", result);
    CompleteCommand(result);
}

void KolThread::CompleteCommand(int32_t result) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first result wins; late or repeated ones are dropped.
    if (!waiting_ || !taken_ || done_) return;
    result_ = result;
    done_ = true;
    changed_.notify_all();
}
