#include "net/CDispatchStream.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/Clock.h"

namespace {
constexpr uint64_t kWakeId = 0;
constexpr int kSocketWaitForever = -1;  // stopping writes the wake event
constexpr uint32_t kLongestPollWaitMs = 50;

thread_local const CDispatchStream* t_workerOf = nullptr;
// Set on poll workers: what a poll worker makes due it takes itself before it
// goes idle, so a chain of steps runs on without waking another thread.
thread_local const CDispatchStream* t_pollWorkerOf = nullptr;

int ProcessorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}
}  // namespace

CDispatchStream::CDispatchStream() = default;

int CDispatchStream::ThreadsPerPool() { return 4 * ProcessorCount(); }

bool CDispatchStream::OnWorkerThread() const { return t_workerOf == this; }

int32_t CDispatchStream::AddRef() { return m_refs.fetch_add(1) + 1; }

int32_t CDispatchStream::Release() {
    const int32_t before = m_refs.fetch_sub(1);
    if (before == 1) {
        // A worker cannot wait for itself to end: the last release on one of
        // our own threads hands the destruction to a thread of its own.
        if (OnWorkerThread()) {
            StartDetachedThread("net-release", [this] { delete this; });
        } else {
            delete this;
        }
    }
    return before;
}

CDispatchStream::~CDispatchStream() {
    m_stopping.store(true);
    if (m_wakeEvent >= 0) {
        const uint64_t one = 1;
        (void)!::write(m_wakeEvent, &one, sizeof one);
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queueChanged.notify_all();
        m_timerChanged.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_listChanged.notify_all();
    }
    JoinThreads();
    // Releasing a stream may end it, and its destructor may call back here:
    // the lists are taken out first, and nothing new is queued while stopping.
    std::unordered_map<uint64_t, ArmedStep> armed;
    std::vector<PollEntry> queue;
    std::deque<Completion> list;
    std::set<IZevoStream*> streams;
    {
        std::lock_guard<std::mutex> lock(m_armedMutex);
        armed.swap(m_armed);
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        queue.swap(m_queue);
    }
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        list.swap(m_list);
    }
    {
        std::lock_guard<std::mutex> lock(m_streamsMutex);
        streams.swap(m_streams);
    }
    for (auto& [id, step] : armed) {
        step.context->stream->Release();
        FreeIoContext(step.context);
    }
    for (auto& entry : queue) entry.stream->Release();
    for (auto& entry : list) entry.stream->Release();
    for (auto* stream : streams) stream->Release();
    if (m_wakeEvent >= 0) ::close(m_wakeEvent);
}

bool CDispatchStream::StartSocketPool() {
    std::lock_guard<std::mutex> lock(m_createMutex);
    if (m_epoll.Valid()) return true;
    CEpoll epoll;
    if (!epoll.Create()) return false;
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Level-triggered: one write wakes every worker.
    if (wake < 0 || !epoll.Add(wake, EPOLLIN, kWakeId)) {
        if (wake >= 0) ::close(wake);
        return false;
    }
    m_epoll = std::move(epoll);
    m_wakeEvent = wake;
    for (int i = 0; i < ThreadsPerPool(); ++i) StartNamedThread("net-socket", [this] { SocketWorker(); });
    return true;
}

void CDispatchStream::StartPolledPools() {
    std::lock_guard<std::mutex> lock(m_createMutex);
    if (m_polledPoolsStarted) return;
    m_polledPoolsStarted = true;
    for (int i = 0; i < ThreadsPerPool(); ++i) {
        StartNamedThread("net-complete", [this] { CompletionWorker(); });
        StartNamedThread("net-poll", [this] { PollWorker(); });
    }
}

int CDispatchStream::AddStream(IZevoStream* stream) {
    if (stream == nullptr) return -1;
    if (m_stopping.load()) return -3;
    for (int direction = 0; direction < 2; ++direction) {
        for (int phase = 0; phase < 2; ++phase) {
            if (stream->GetHandle(direction, phase) == ZEVO_NO_SOCKET) {
                StartPolledPools();
                continue;
            }
            auto* transfer = dynamic_cast<ISocketTransfer*>(stream);
            if (transfer == nullptr || transfer->StepDescriptor(direction) < 0 || !StartSocketPool()) return -3;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_streamsMutex);
        if (!m_streams.insert(stream).second) return 0;  // already driven
    }
    stream->AddRef();
    stream->SetOwner(this);
    stream->Post(ZEVO_DIR_RECEIVE, 1);
    stream->Post(ZEVO_DIR_SEND, 1);
    return 0;
}

int CDispatchStream::RemoveStream(IZevoStream* stream) {
    if (stream == nullptr) return -1;
    stream->Close();
    bool held = false;
    {
        std::lock_guard<std::mutex> lock(m_streamsMutex);
        held = m_streams.erase(stream) > 0;
    }
    if (held) stream->Release();
    return 0;
}

int CDispatchStream::QueueEvent(IZevoStream* stream, int direction, int phase) {
    if (stream == nullptr || m_stopping.load()) return -1;
    StartPolledPools();
    stream->AddRef();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back({stream, direction, phase, 0, false});
    SignalDueNow();
    return 0;
}

int CDispatchStream::PostCompletion(IZevoStream* stream, int direction, int phase, int bytes) {
    if (stream == nullptr || m_stopping.load()) return -1;
    StartPolledPools();
    stream->AddRef();
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_list.push_back({stream, direction, phase, bytes});
    m_listChanged.notify_one();
    return 0;
}

ZevoIoContext* CDispatchStream::AllocIoContext() { return new ZevoIoContext{}; }

void CDispatchStream::FreeIoContext(ZevoIoContext* context) { delete context; }

int CDispatchStream::Arm(const ArmedStep& step) {
    const uint64_t id = m_nextArmId++;
    const uint32_t events =
        (step.context->direction == ZEVO_DIR_RECEIVE ? EPOLLIN | EPOLLRDHUP : EPOLLOUT) | EPOLLONESHOT;
    m_armed[id] = step;
    if (m_epoll.Modify(step.descriptor, events, id)) return 0;
    if (errno == ENOENT && m_epoll.Add(step.descriptor, events, id)) return 0;
    m_armed.erase(id);
    return -1;
}

int CDispatchStream::WaitForSocket(IZevoStream* stream, ISocketTransfer* transfer, int direction, int phase) {
    if (stream == nullptr || transfer == nullptr || m_stopping.load() || !StartSocketPool()) return -1;
    const int descriptor = transfer->StepDescriptor(direction);
    if (descriptor < 0) return -1;
    if (direction == ZEVO_DIR_SEND) {
        // A socket is nearly always ready to take bytes: send at once, and
        // wait for readiness only when the send would block.
        const int bytes = transfer->Transfer(direction, phase);
        if (bytes != ISocketTransfer::kWouldBlock) {
            stream->AddRef();
            Finish(stream, direction, phase, bytes > 0 ? bytes : 0);
            stream->Release();
            return 0;
        }
    }
    ZevoIoContext* context = AllocIoContext();
    *context = {stream, direction, phase, 0};
    stream->AddRef();
    std::lock_guard<std::mutex> lock(m_armedMutex);
    if (Arm({context, transfer, descriptor}) == 0) return 0;
    stream->Release();
    FreeIoContext(context);
    return -1;
}

void CDispatchStream::CancelSocketSteps(IZevoStream* stream, ISocketTransfer* transfer) {
    std::vector<ZevoIoContext*> cancelled;
    {
        std::lock_guard<std::mutex> lock(m_armedMutex);
        for (auto it = m_armed.begin(); it != m_armed.end();) {
            if (it->second.context->stream == stream) {
                cancelled.push_back(it->second.context);
                it = m_armed.erase(it);
            } else {
                ++it;
            }
        }
        if (m_epoll.Valid()) {
            for (int direction = 0; direction < 2; ++direction) {
                const int descriptor = transfer->StepDescriptor(direction);
                if (descriptor >= 0) m_epoll.Remove(descriptor);
            }
        }
    }
    for (ZevoIoContext* context : cancelled) {
        PostCompletion(stream, context->direction, context->phase, 0);
        stream->Release();
        FreeIoContext(context);
    }
}

void CDispatchStream::WakeStep(IZevoStream* stream, int direction, int phase) {
    if (stream == nullptr) return;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    for (PollEntry& entry : m_queue) {
        if (entry.stream == stream && entry.direction == direction && entry.phase == phase) {
            entry.polledBefore = false;  // due at once
            SignalDueNow();
            return;
        }
    }
    for (InFlightPoll& poll : m_inFlight) {
        if (poll.stream == stream && poll.direction == direction && poll.phase == phase) poll.woken = true;
    }
}

void CDispatchStream::FollowRings(IZevoStream* lower, IZevoStream* upper) {
    if (lower == nullptr) return;
    std::lock_guard<std::mutex> lock(m_followMutex);
    if (upper != nullptr) {
        m_followers[lower] = upper;
    } else {
        m_followers.erase(lower);
    }
}

// A step that moved bytes into the receive ring or out of the send ring
// gives the stream above something to do.
void CDispatchStream::WakeFollower(IZevoStream* lower, int direction) {
    IZevoStream* upper = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_followMutex);
        auto it = m_followers.find(lower);
        if (it == m_followers.end()) return;
        upper = it->second;
    }
    // The step of upper that reads the receive ring, or writes the send ring.
    WakeStep(upper, direction,
             direction == ZEVO_DIR_RECEIVE ? 1 : 0);  // touches only the queue: safe if upper just went
}

void CDispatchStream::Finish(IZevoStream* stream, int direction, int phase, int bytes) {
    const int answer = stream->OnComplete(direction, phase, bytes);
    const bool movedRingBytes =
        (direction == ZEVO_DIR_RECEIVE && phase == 0) || (direction == ZEVO_DIR_SEND && phase == 1);
    if (bytes > 0 && movedRingBytes) WakeFollower(stream, direction);
    if (answer == 0) {
        stream->Post(direction, phase);
    } else if (answer == 1) {
        stream->Post(direction, 1 - phase);
    } else {
        stream->Close();
    }
}

void CDispatchStream::RunSocketStep(uint64_t id) {
    ArmedStep step{};
    {
        std::lock_guard<std::mutex> lock(m_armedMutex);
        auto it = m_armed.find(id);
        if (it == m_armed.end()) return;  // cancelled meanwhile
        step = it->second;
        m_armed.erase(it);
    }
    ZevoIoContext* context = step.context;
    const int bytes = step.transfer->Transfer(context->direction, context->phase);
    if (bytes == ISocketTransfer::kWouldBlock) {
        std::lock_guard<std::mutex> lock(m_armedMutex);
        if (Arm(step) == 0) return;
    }
    IZevoStream* stream = context->stream;
    const int direction = context->direction;
    const int phase = context->phase;
    FreeIoContext(context);
    Finish(stream, direction, phase, bytes > 0 ? bytes : 0);
    stream->Release();
}

// Forgets the poll in flight; whether it was woken meanwhile. Under the queue mutex.
bool CDispatchStream::EndInFlight(const PollEntry& entry) {
    for (auto it = m_inFlight.begin(); it != m_inFlight.end(); ++it) {
        if (it->stream == entry.stream && it->direction == entry.direction && it->phase == entry.phase) {
            const bool woken = it->woken;
            m_inFlight.erase(it);
            return woken;
        }
    }
    return false;
}

void CDispatchStream::SocketWorker() {
    t_workerOf = this;
    while (!m_stopping.load()) {
        epoll_event event{};
        const int count = m_epoll.Wait(&event, 1, kSocketWaitForever);
        if (count <= 0 || event.data.u64 == kWakeId) continue;
        RunSocketStep(event.data.u64);
    }
}

void CDispatchStream::CompletionWorker() {
    t_workerOf = this;
    while (true) {
        Completion entry{};
        {
            std::unique_lock<std::mutex> lock(m_listMutex);
            m_listChanged.wait(lock, [this] { return m_stopping.load() || !m_list.empty(); });
            if (m_stopping.load()) return;
            entry = m_list.front();
            m_list.pop_front();
        }
        Finish(entry.stream, entry.direction, entry.phase, entry.bytes);
        entry.stream->Release();
    }
}

// Takes the first due entry from the cursor on (wrapping once); otherwise
// tells how long until the earliest entry becomes due.
bool CDispatchStream::TakeDuePoll(PollEntry& taken, uint32_t& waitMs) {
    waitMs = kLongestPollWaitMs;
    if (m_queue.empty()) return false;
    if (m_cursor >= m_queue.size()) m_cursor = 0;
    const uint32_t now = SystemClock().TickMs();
    for (size_t scanned = 0; scanned < m_queue.size(); ++scanned) {
        const size_t index = (m_cursor + scanned) % m_queue.size();
        PollEntry& entry = m_queue[index];
        bool due = !entry.polledBefore;
        if (!due) {
            const uint32_t interval = static_cast<uint32_t>(
                std::max(1, entry.stream->GetPollInterval(entry.direction, entry.stream->GetRate(entry.direction))));
            const uint32_t elapsed = now - entry.dueTick;
            due = elapsed >= interval;
            if (!due) waitMs = std::min(waitMs, interval - elapsed);
        }
        if (due) {
            taken = entry;
            m_queue.erase(m_queue.begin() + static_cast<long>(index));
            m_cursor = index;
            return true;
        }
    }
    return false;
}

void CDispatchStream::PollWorker() {
    t_workerOf = this;
    t_pollWorkerOf = this;
    while (true) {
        PollEntry entry{};
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            if (m_stopping.load()) return;
            uint32_t waitMs = 0;
            if (!TakeDuePoll(entry, waitMs)) {
                WaitIdle(lock, waitMs);
                continue;
            }
            m_inFlight.push_back({entry.stream, entry.direction, entry.phase, false});
            // This worker may have been the timer, and its step may block (on
            // a stream's own lock, say): another idle worker takes over the
            // timing, or the entries left behind would wait on it.
            if (!m_timerWaiting && !m_queue.empty() && m_idleWorkers > 0) m_queueChanged.notify_one();
        }
        const int result = entry.stream->Poll(entry.direction, entry.phase);
        if (result != 0) {
            {
                std::lock_guard<std::mutex> lock(m_queueMutex);
                EndInFlight(entry);
            }
            // Finished here, as a socket worker finishes its transfer: a failed
            // poll is reported as 0 bytes, which fails the direction.
            Finish(entry.stream, entry.direction, entry.phase, result > 0 ? result : 0);
            entry.stream->Release();
            continue;
        }
        // Nothing ready: due again after a whole interval the first time,
        // after a quarter interval from then on.
        const uint32_t now = SystemClock().TickMs();
        const int interval = entry.stream->GetPollInterval(entry.direction, entry.stream->GetRate(entry.direction));
        entry.dueTick = entry.polledBefore ? now - static_cast<uint32_t>(interval * 3 / 4) : now;
        entry.polledBefore = true;
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (EndInFlight(entry)) entry.polledBefore = false;  // woken while it was tried
        m_queue.push_back(entry);
        if (!entry.polledBefore) {
            SignalDueNow();
        } else {
            SignalTimer(entry.dueTick + static_cast<uint32_t>(interval));
        }
    }
}

// Idle poll workers: one waits for the earliest entry to become due (the
// timer), the others wait until they are needed, so a pool of many threads
// does not wake as a herd at every due time. Under the queue mutex.
void CDispatchStream::WaitIdle(std::unique_lock<std::mutex>& lock, uint32_t waitMs) {
    if (m_timerWaiting) {
        ++m_idleWorkers;
        m_queueChanged.wait(lock);
        --m_idleWorkers;
        return;
    }
    m_timerWaiting = true;
    m_timerWakeTick = SystemClock().TickMs() + std::max<uint32_t>(waitMs, 1);
    m_timerChanged.wait_for(lock, std::chrono::milliseconds(std::max<uint32_t>(waitMs, 1)));
    m_timerWaiting = false;
}

// An entry becomes due at `dueTick`: the timer needs to know only when that
// is before the time it already waits for. Under the queue mutex.
void CDispatchStream::SignalTimer(uint32_t dueTick) {
    if (m_timerWaiting && static_cast<int32_t>(dueTick - m_timerWakeTick) < 0) m_timerChanged.notify_one();
}

// An entry is due now: an idle worker takes it, or the timer when no other
// worker is idle. A poll worker takes what it made due itself. Under the
// queue mutex.
void CDispatchStream::SignalDueNow() {
    if (t_pollWorkerOf == this) return;
    if (m_idleWorkers > 0) {
        m_queueChanged.notify_one();
    } else if (m_timerWaiting) {
        m_timerChanged.notify_one();
    }
}
