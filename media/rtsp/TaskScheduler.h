#pragma once
// One event loop per thread: socket handlers, delayed tasks and event triggers.
// Everything except TriggerEvent must be called on the thread that runs the loop.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Epoll.h"
#include "platform/UniqueFd.h"

namespace rtsp {

using TaskFunc = std::function<void()>;
// Identifies a scheduled delayed task; 0 means "none".
using TaskToken = uint64_t;
// Identifies an event trigger; 0 means "none".
using EventTriggerId = uint32_t;

// Conditions a socket handler waits for, and that it is called with.
enum SocketCondition : int {
    SOCKET_READABLE = 1,
    SOCKET_WRITABLE = 2,
    SOCKET_EXCEPTION = 4,
};
using BackgroundHandlerFunc = std::function<void(int conditions)>;

class TaskScheduler {
public:
    // Delayed tasks run on `clock`, so tests can drive time-outs with a simulated clock.
    explicit TaskScheduler(IClock& clock = SystemClock());
    virtual ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs `task` once after `microseconds` (rounded up to whole milliseconds).
    TaskToken ScheduleDelayedTask(int64_t microseconds, TaskFunc task);
    // Removes a task that has not run yet and sets the token to 0. Unknown tokens are ignored.
    void UnscheduleDelayedTask(TaskToken& token);
    bool IsScheduled(TaskToken token) const;

    // Calls `handler` whenever one of `conditions` holds for `socket`; replaces an earlier handler.
    // A condition set of 0 removes the handler.
    void SetBackgroundHandling(int socket, int conditions, BackgroundHandlerFunc handler);
    void DisableBackgroundHandling(int socket);
    bool HasBackgroundHandling(int socket) const;

    // Event triggers: at most 32 at a time. TriggerEvent may be called from any thread and
    // wakes the loop; the trigger's task then runs on the loop's thread.
    EventTriggerId CreateEventTrigger(TaskFunc task);
    void DeleteEventTrigger(EventTriggerId id);
    void TriggerEvent(EventTriggerId id);

    // Runs single steps until `*watch` becomes true (forever when null).
    virtual void DoEventLoop(const std::atomic<bool>* watch = nullptr);
    // Waits for sockets at most up to the next due task, and at most `maxDelayMicroseconds`
    // when it is not 0; then serves one ready socket handler (round-robin in socket order),
    // one pending event trigger, and the first delayed task when it is due.
    virtual void SingleStep(unsigned maxDelayMicroseconds = 0);

    IClock& Clock() { return m_clock; }
    // Milliseconds on the scheduler's clock, never wrapping.
    uint64_t NowMs();

protected:
    // Serves one socket handler among the ready ones (sorted by socket); false when none was ready.
    bool ServeOneReadyHandler(const std::vector<std::pair<int, int>>& ready);
    void ServeOneEventTrigger();
    void RunDueDelayedTask();
    // Waits on the epoll set of the registered sockets and the wake-up descriptor; returns
    // the ready sockets (socket, conditions) in socket order, without the wake-up descriptor.
    std::vector<std::pair<int, int>> PollSockets(int timeoutMs);
    int MillisecondsToNextTask();

private:
    struct Handler {
        int conditions = 0;
        BackgroundHandlerFunc func;
    };

    IClock& m_clock;
    uint32_t m_lastTick;
    uint64_t m_nowMs = 0;

    uint64_t m_nextToken = 1;
    std::map<std::pair<uint64_t, TaskToken>, TaskFunc> m_tasks;  // (due ms, token) → task
    std::map<TaskToken, uint64_t> m_taskDue;

    // Puts `socket` in the epoll set for `conditions`, or changes what it is watched for.
    void Watch(int socket, int conditions);

    std::map<int, Handler> m_handlers;
    int m_lastServedSocket = -1;

    CEpoll m_epoll;     // the handlers' sockets and the wake-up descriptor, level-triggered
    UniqueFd m_wakeFd;  // eventfd written by TriggerEvent
    std::atomic<uint32_t> m_triggered{0};
    uint32_t m_triggersInUse = 0;
    TaskFunc m_triggerTasks[32];
    int m_lastServedTrigger = 31;
};

}  // namespace rtsp
