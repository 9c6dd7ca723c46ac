#pragma once
// An event-loop thread that the exports hand commands to. A command is put in
// the thread's single slot, the loop is woken through its scheduler's event
// trigger (an eventfd no other process can write to), the command runs on the
// thread, and the caller waits for its result. A command may answer later
// (pending): the completion function then releases the caller.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "rtsp/TaskScheduler.h"
#include "rtsp/UsageEnvironment.h"
#include "stream/thread/ZThread.h"

class KolThread : public ZThread {
public:
    static constexpr int32_t kPending = static_cast<int32_t>(0xF0000000u);

    explicit KolThread(const char* name);
    ~KolThread() override;
    KolThread(const KolThread&) = delete;
    KolThread& operator=(const KolThread&) = delete;

    // Starts the thread and waits until its loop runs; false when it cannot start.
    bool Start();
    // Ends the loop and waits for the thread.
    void StopAndWait();
    // Asks the loop to end and returns at once.
    void RequestStop() override;

    // On a caller's thread: runs the command on the loop and returns its result,
    // or -21 when the thread no longer runs.
    int32_t SendCommand(void* record, int32_t code);
    // On the loop: answers the caller waiting for a pending command.
    void CompleteCommand(int32_t result);

    rtsp::TaskScheduler& Scheduler() { return *m_scheduler; }
    rtsp::UsageEnvironment& Env() { return *m_env; }
protected:
    virtual int32_t ProcessCommand(int32_t code, void* record) = 0;
    // After the loop has ended, on the thread.
    virtual void OnExit() = 0;

    int Run() override;

private:
    void OnWakeUp();

    std::unique_ptr<rtsp::TaskScheduler> m_scheduler;
    std::unique_ptr<rtsp::UsageEnvironment> m_env;
    std::atomic<bool> m_watch{false};
    std::atomic<rtsp::EventTriggerId> m_wakeTrigger{0};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_running = false;
    static constexpr int32_t kIdleCode = -17;
    static constexpr int32_t kIdleResult = -18;
    // The one command a caller waits for.
    struct CommandSlot {
        int32_t code = kIdleCode;
        void* record = nullptr;
        int32_t result = kIdleResult;
        bool waiting = false;  // a caller waits for the command in the slot
        bool taken = false;    // the loop has taken it
        bool done = false;
    };
    CommandSlot m_slot;
};
