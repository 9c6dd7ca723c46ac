/*
 * Runs an event loop over sockets, event triggers and delayed tasks. Each step waits in poll until
 * a socket is ready, a trigger fires or the next task is due, then serves at most one of each kind
 * in that order, so no kind starves the others. TriggerEvent touches just an atomic bit mask and
 * the wake descriptor, while the handler and task maps have no lock and belong to the loop's
 * thread. Callbacks may add or remove handlers, triggers and tasks while they run.
 */
#include "rtsp/TaskScheduler.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace rtsp {

TaskScheduler::TaskScheduler(IClock& clock)
    : m_clock(clock), m_lastTick(clock.TickMs()), m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TaskScheduler::~TaskScheduler() = default;

// Extends the 32-bit tick to 64 bits by adding up differences. The unsigned subtraction survives a
// wrap: from 0xFFFFFFF0 to 0x10 counts as 32 ms. Two calls must lie less than 2^32 ms (about 49
// days) apart, or a whole wrap is lost.
uint64_t TaskScheduler::NowMs() {
    uint32_t tick = m_clock.TickMs();
    m_nowMs += static_cast<uint32_t>(tick - m_lastTick);
    m_lastTick = tick;
    return m_nowMs;
}

TaskToken TaskScheduler::ScheduleDelayedTask(int64_t microseconds, TaskFunc task) {
    if (microseconds < 0) microseconds = 0;
    // Rounded up so that a task never runs early: 1500 us becomes 2 ms.
    uint64_t due = NowMs() + static_cast<uint64_t>((microseconds + 999) / 1000);
    TaskToken token = m_nextToken++;
    // The token in the key keeps tasks due at the same millisecond apart and runs them in the
    // order they were scheduled. m_taskDue maps the token back to its due time, so both maps must
    // change together.
    m_tasks.emplace(std::make_pair(due, token), std::move(task));
    m_taskDue.emplace(token, due);
    return token;
}

// A token whose task has already run or been removed is not found; it is merely set to 0.
void TaskScheduler::UnscheduleDelayedTask(TaskToken& token) {
    auto found = m_taskDue.find(token);
    if (found != m_taskDue.end()) {
        m_tasks.erase(std::make_pair(found->second, token));
        m_taskDue.erase(found);
    }
    token = 0;
}

// The task gets a new token, so other copies of the old one no longer refer to it.
void TaskScheduler::RescheduleDelayedTask(TaskToken& token, int64_t microseconds, TaskFunc task) {
    UnscheduleDelayedTask(token);
    token = ScheduleDelayedTask(microseconds, std::move(task));
}

bool TaskScheduler::IsScheduled(TaskToken token) const { return m_taskDue.count(token) != 0; }

// Replaces an earlier handler of the same socket; no conditions or an empty handler removes it.
void TaskScheduler::SetBackgroundHandling(int socket, int conditions, BackgroundHandlerFunc handler) {
    if (socket < 0) return;
    if (conditions == 0 || !handler) {
        DisableBackgroundHandling(socket);
        return;
    }
    m_handlers[socket] = Handler{conditions, std::move(handler)};
}

void TaskScheduler::DisableBackgroundHandling(int socket) { m_handlers.erase(socket); }

bool TaskScheduler::HasBackgroundHandling(int socket) const { return m_handlers.count(socket) != 0; }

// The id is a single bit, which lets ids be combined in a mask; 0 means that all 32 are taken.
EventTriggerId TaskScheduler::CreateEventTrigger(TaskFunc task) {
    for (uint32_t i = 0; i < 32; ++i) {
        uint32_t bit = 1u << i;
        if (m_triggersInUse & bit) continue;
        m_triggersInUse |= bit;
        m_triggerTasks[i] = std::move(task);
        return bit;
    }
    return 0;
}

void TaskScheduler::DeleteEventTrigger(EventTriggerId id) {
    for (uint32_t i = 0; i < 32; ++i) {
        if (id & (1u << i)) m_triggerTasks[i] = nullptr;
    }
    m_triggersInUse &= ~id;
    // Clears a pending event too, or the next owner of this bit would be called for it.
    m_triggered.fetch_and(~id);
}

void TaskScheduler::TriggerEvent(EventTriggerId id) {
    // The bit is set before the wake-up, so the woken loop finds it. Triggering again before the
    // task is served still gives one run.
    m_triggered.fetch_or(id);
    uint64_t one = 1;
    if (m_wakeFd.valid()) {
        ssize_t written = write(m_wakeFd.get(), &one, sizeof one);
        (void)written;  // a full counter already wakes the loop
    }
}

// The flag is read between steps, so setting it does not by itself end a wait in poll. A null
// watch loops forever.
void TaskScheduler::DoEventLoop(const std::atomic<bool>* watch) {
    while (!watch || !watch->load()) SingleStep();
}

int TaskScheduler::MillisecondsToNextTask() {
    // A negative time-out makes poll wait without limit.
    if (m_tasks.empty()) return -1;
    uint64_t due = m_tasks.begin()->first.first;
    uint64_t now = NowMs();
    if (due <= now) return 0;
    return static_cast<int>(std::min<uint64_t>(due - now, INT_MAX));
}

std::vector<std::pair<int, int>> TaskScheduler::PollSockets(int timeoutMs) {
    std::vector<pollfd> fds;
    fds.reserve(m_handlers.size() + 1);
    if (m_wakeFd.valid()) fds.push_back(pollfd{m_wakeFd.get(), POLLIN, 0});
    for (const auto& [socket, handler] : m_handlers) {
        short events = 0;
        if (handler.conditions & SOCKET_READABLE) events |= POLLIN;
        if (handler.conditions & SOCKET_WRITABLE) events |= POLLOUT;
        if (handler.conditions & SOCKET_EXCEPTION) events |= POLLPRI;
        fds.push_back(pollfd{socket, events, 0});
    }
    std::vector<std::pair<int, int>> ready;
    int count = poll(fds.data(), fds.size(), timeoutMs);
    if (count <= 0) return ready;  // time-out or interruption: the tasks still run
    for (const pollfd& entry : fds) {
        if (entry.revents == 0) continue;
        if (entry.fd == m_wakeFd.get()) {
            uint64_t value = 0;
            // Reading resets the counter; otherwise every later poll would return at once. Which
            // events fired is kept in m_triggered.
            ssize_t got = read(m_wakeFd.get(), &value, sizeof value);
            (void)got;
            continue;
        }
        int conditions = 0;
        // A hang-up counts as readable, so the handler's read meets the end of the stream.
        if (entry.revents & (POLLIN | POLLHUP)) conditions |= SOCKET_READABLE;
        if (entry.revents & POLLOUT) conditions |= SOCKET_WRITABLE;
        if (entry.revents & (POLLPRI | POLLERR | POLLNVAL)) conditions |= SOCKET_EXCEPTION;
        ready.emplace_back(entry.fd, conditions);
    }
    return ready;
}

bool TaskScheduler::ServeOneReadyHandler(const std::vector<std::pair<int, int>>& ready) {
    if (ready.empty()) return false;
    // Round-robin: the first ready socket after the one served last, else the first one.
    const std::pair<int, int>* chosen = nullptr;
    // If socket 7 was served last and 5, 7 and 9 are ready in that order, 9 is chosen now; with
    // the same three ready next time, none is above 9 and 5 follows.
    for (const auto& entry : ready) {
        if (entry.first > m_lastServedSocket && m_handlers.count(entry.first)) {
            chosen = &entry;
            break;
        }
    }
    if (!chosen) {
        for (const auto& entry : ready) {
            if (m_handlers.count(entry.first)) {
                chosen = &entry;
                break;
            }
        }
    }
    if (!chosen) return false;
    m_lastServedSocket = chosen->first;
    const Handler& handler = m_handlers[chosen->first];
    int conditions = chosen->second;
    // An error on a socket that waits only for reading is reported as readable, so the
    // handler's read sees the error.
    if ((conditions & SOCKET_EXCEPTION) && !(handler.conditions & SOCKET_EXCEPTION)) conditions |= SOCKET_READABLE;
    conditions &= handler.conditions;
    if (conditions == 0) return false;
    BackgroundHandlerFunc func = handler.func;  // the handler may remove itself
    func(conditions);
    return true;
}

void TaskScheduler::ServeOneEventTrigger() {
    uint32_t pending = m_triggered.load();
    if (pending == 0) return;
    for (int step = 1; step <= 32; ++step) {
        // The search begins after the trigger served last and comes back to it at step 32, so a
        // trigger fired constantly cannot hold up the others.
        int index = (m_lastServedTrigger + step) % 32;
        uint32_t bit = 1u << index;
        if (!(pending & bit)) continue;
        // Cleared before the task runs, so an event raised meanwhile is kept for a later step.
        m_triggered.fetch_and(~bit);
        m_lastServedTrigger = index;
        // A copy, so the task may delete its own trigger while running.
        TaskFunc task = m_triggerTasks[index];
        if (task) task();
        return;
    }
}

void TaskScheduler::RunDueDelayedTask() {
    if (m_tasks.empty()) return;
    auto first = m_tasks.begin();
    if (first->first.first > NowMs()) return;
    // Moved out and removed from both maps before the call, so the task can schedule or cancel
    // tasks, even by its own token, without disturbing an entry in use.
    TaskFunc task = std::move(first->second);
    m_taskDue.erase(first->first.second);
    m_tasks.erase(first);
    task();
}

void TaskScheduler::SingleStep(unsigned maxDelayMicroseconds) {
    int timeoutMs = MillisecondsToNextTask();
    // A trigger left over from the last step has no wake-up of its own any more, as the counter
    // was already read; without this, poll could sleep on it.
    if (m_triggered.load() != 0) timeoutMs = 0;
    if (maxDelayMicroseconds > 0) {
        // Rounded up to whole milliseconds, so 1 us waits up to 1 ms rather than spinning; 0 sets
        // no limit.
        int limit = static_cast<int>((maxDelayMicroseconds + 999) / 1000);
        if (timeoutMs < 0 || timeoutMs > limit) timeoutMs = limit;
    }
    std::vector<std::pair<int, int>> ready = PollSockets(timeoutMs);
    ServeOneReadyHandler(ready);
    ServeOneEventTrigger();
    RunDueDelayedTask();
}

}  // namespace rtsp
