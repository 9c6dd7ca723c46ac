#include "rtsp/TaskScheduler.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace rtsp {

namespace {
// The epoll id of the wake-up descriptor; a socket's id is its descriptor.
constexpr uint64_t kWakeId = UINT64_MAX;

uint32_t EpollEventsFor(int conditions) {
    uint32_t events = 0;
    if (conditions & SOCKET_READABLE) events |= EPOLLIN;
    if (conditions & SOCKET_WRITABLE) events |= EPOLLOUT;
    if (conditions & SOCKET_EXCEPTION) events |= EPOLLPRI;
    return events;
}

int ConditionsOf(uint32_t events) {
    int conditions = 0;
    if (events & (EPOLLIN | EPOLLHUP)) conditions |= SOCKET_READABLE;
    if (events & EPOLLOUT) conditions |= SOCKET_WRITABLE;
    if (events & (EPOLLPRI | EPOLLERR)) conditions |= SOCKET_EXCEPTION;
    return conditions;
}
}  // namespace

TaskScheduler::TaskScheduler(IClock& clock)
    : m_clock(clock), m_lastTick(clock.TickMs()), m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    // Without an epoll set (no descriptor left) no socket is ever ready; tasks and triggers still run.
    if (m_epoll.Create() && m_wakeFd.valid()) m_epoll.Add(m_wakeFd.get(), EPOLLIN, kWakeId);
}

TaskScheduler::~TaskScheduler() = default;

uint64_t TaskScheduler::NowMs() {
    uint32_t tick = m_clock.TickMs();
    m_nowMs += static_cast<uint32_t>(tick - m_lastTick);
    m_lastTick = tick;
    return m_nowMs;
}

TaskToken TaskScheduler::ScheduleDelayedTask(int64_t microseconds, TaskFunc task) {
    if (microseconds < 0) microseconds = 0;
    uint64_t due = NowMs() + static_cast<uint64_t>((microseconds + 999) / 1000);
    TaskToken token = m_nextToken++;
    m_tasks.emplace(std::make_pair(due, token), std::move(task));
    m_taskDue.emplace(token, due);
    return token;
}

void TaskScheduler::UnscheduleDelayedTask(TaskToken& token) {
    auto found = m_taskDue.find(token);
    if (found != m_taskDue.end()) {
        m_tasks.erase(std::make_pair(found->second, token));
        m_taskDue.erase(found);
    }
    token = 0;
}

bool TaskScheduler::IsScheduled(TaskToken token) const { return m_taskDue.count(token) != 0; }

void TaskScheduler::SetBackgroundHandling(int socket, int conditions, BackgroundHandlerFunc handler) {
    if (socket < 0) return;
    if (conditions == 0 || !handler) {
        DisableBackgroundHandling(socket);
        return;
    }
    m_handlers[socket] = Handler{conditions, std::move(handler)};
    Watch(socket, conditions);
}

void TaskScheduler::Watch(int socket, int conditions) {
    const uint32_t events = EpollEventsFor(conditions);
    const uint64_t id = static_cast<uint64_t>(socket);
    // The set may still hold the descriptor (a new handler for it) or may have lost it
    // (closed and opened again under the same number): try the other way on refusal.
    if (m_epoll.Modify(socket, events, id)) return;
    if (errno == ENOENT) m_epoll.Add(socket, events, id);
}

void TaskScheduler::DisableBackgroundHandling(int socket) {
    if (m_handlers.erase(socket) != 0) m_epoll.Remove(socket);  // fails harmlessly on a closed socket
}

bool TaskScheduler::HasBackgroundHandling(int socket) const { return m_handlers.count(socket) != 0; }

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
    m_triggered.fetch_and(~id);
}

void TaskScheduler::TriggerEvent(EventTriggerId id) {
    m_triggered.fetch_or(id);
    uint64_t one = 1;
    if (m_wakeFd.valid()) {
        ssize_t written = write(m_wakeFd.get(), &one, sizeof one);
        (void)written;  // a full counter already wakes the loop
    }
}

void TaskScheduler::DoEventLoop(const std::atomic<bool>* watch) {
    while (!watch || !watch->load()) SingleStep();
}

int TaskScheduler::MillisecondsToNextTask() {
    if (m_tasks.empty()) return -1;
    uint64_t due = m_tasks.begin()->first.first;
    uint64_t now = NowMs();
    if (due <= now) return 0;
    return static_cast<int>(std::min<uint64_t>(due - now, INT_MAX));
}

std::vector<std::pair<int, int>> TaskScheduler::PollSockets(int timeoutMs) {
    std::vector<epoll_event> events(m_handlers.size() + 1);
    std::vector<std::pair<int, int>> ready;
    int count = m_epoll.Wait(events.data(), static_cast<int>(events.size()), timeoutMs);
    if (count <= 0) return ready;  // time-out or interruption: the tasks still run
    for (int i = 0; i < count; ++i) {
        if (events[i].data.u64 == kWakeId) {
            uint64_t value = 0;
            ssize_t got = read(m_wakeFd.get(), &value, sizeof value);
            (void)got;
            continue;
        }
        const int socket = static_cast<int>(events[i].data.u64);
        // A socket closed without its handler being removed has left the set by itself.
        if (m_handlers.count(socket) == 0) continue;
        ready.emplace_back(socket, ConditionsOf(events[i].events));
    }
    // epoll reports in no fixed order; socket order keeps the round-robin fair and repeatable.
    std::sort(ready.begin(), ready.end());
    return ready;
}

bool TaskScheduler::ServeOneReadyHandler(const std::vector<std::pair<int, int>>& ready) {
    if (ready.empty()) return false;
    // Round-robin: the first ready socket after the one served last, else the first one.
    const std::pair<int, int>* chosen = nullptr;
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
        int index = (m_lastServedTrigger + step) % 32;
        uint32_t bit = 1u << index;
        if (!(pending & bit)) continue;
        m_triggered.fetch_and(~bit);
        m_lastServedTrigger = index;
        TaskFunc task = m_triggerTasks[index];
        if (task) task();
        return;
    }
}

void TaskScheduler::RunDueDelayedTask() {
    if (m_tasks.empty()) return;
    auto first = m_tasks.begin();
    if (first->first.first > NowMs()) return;
    TaskFunc task = std::move(first->second);
    m_taskDue.erase(first->first.second);
    m_tasks.erase(first);
    task();
}

void TaskScheduler::SingleStep(unsigned maxDelayMicroseconds) {
    int timeoutMs = MillisecondsToNextTask();
    if (m_triggered.load() != 0) timeoutMs = 0;
    if (maxDelayMicroseconds > 0) {
        int limit = static_cast<int>((maxDelayMicroseconds + 999) / 1000);
        if (timeoutMs < 0 || timeoutMs > limit) timeoutMs = limit;
    }
    std::vector<std::pair<int, int>> ready = PollSockets(timeoutMs);
    ServeOneReadyHandler(ready);
    ServeOneEventTrigger();
    RunDueDelayedTask();
}

}  // namespace rtsp
