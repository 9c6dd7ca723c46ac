/*
 * Waits on an epoll set and runs the handlers of ready clients on one thread. Events carry a
 * client's serial number, not its pointer; Run looks it up in m_clients under m_lock, so an event
 * for a client that has gone meanwhile is dropped. Other threads end a wait by writing to the
 * eventfd through Wake. Posted failures have a mutex of their own, so a sender need not wait for a
 * running handler.
 */
#include "talk/koltalk/TalkLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "talk/koltalk/TalkClient.h"

namespace {
constexpr uint64_t kWakeId = 0;
constexpr int kWaitMs = 200;
constexpr int kEventsPerWait = 64;
}  // namespace

TalkLoop::TalkLoop() = default;

TalkLoop::~TalkLoop() {
    Stop();
    if (m_wakeFd >= 0) close(m_wakeFd);
}

bool TalkLoop::Start() {
    if (!m_epoll.Create()) return false;
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0 || !m_epoll.Add(m_wakeFd, EPOLLIN, kWakeId)) return false;
    // Set before the thread starts, or Run could see false and end at once.
    m_running = true;
    if (!StartNamedThread("kol_talk_loop", [this] { Run(); })) {
        m_running = false;
        return false;
    }
    return true;
}

void TalkLoop::Stop() {
    // Cleared before Wake, so the woken loop sees it. A loop stopped by its scheduler comes here a
    // second time from its destructor.
    m_running = false;
    RequestStop();
    Wake();
    JoinThreads();
}

void TalkLoop::Wake() {
    if (m_wakeFd < 0) return;
    uint64_t one = 1;
    ssize_t written = write(m_wakeFd, &one, sizeof one);
    (void)written;  // a full counter already wakes the loop
}

bool TalkLoop::Register(TalkClient* client, uint32_t events) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // With the lock held, the loop cannot look up a serial that is in the set but not yet in
    // m_clients.
    if (!m_epoll.Add(client->Socket(), events, client->Serial())) return false;
    m_clients[client->Serial()] = client;
    ++m_count;
    return true;
}

void TalkLoop::Watch(TalkClient* client, uint32_t events) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_epoll.Modify(client->Socket(), events, client->Serial());
}

void TalkLoop::Unwatch(TalkClient* client) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_epoll.Remove(client->Socket());
}

void TalkLoop::Unregister(TalkClient* client) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_clients.erase(client->Serial()) == 0) return;
    m_epoll.Remove(client->Socket());
    --m_count;
}

void TalkLoop::PostFailure(TalkClient* client) {
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        m_postedFailures.push_back(client->Serial());
    }
    Wake();
}

void TalkLoop::RunPostedFailures() {
    std::vector<uint64_t> serials;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        // Taken out in one swap, so that Fail and its callback run without m_postedMutex held.
        serials.swap(m_postedFailures);
    }
    for (uint64_t serial : serials) {
        auto found = m_clients.find(serial);
        if (found != m_clients.end()) found->second->Fail("talk_client send failed\n");
    }
}

void TalkLoop::Run() {
    epoll_event events[kEventsPerWait];
    while (m_running) {
        int count = m_epoll.Wait(events, kEventsPerWait, kWaitMs);
        if (count < 0 && errno != EINTR) {
            WaitForStop(20);  // a failing wait must not spin
            continue;
        }
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        for (int i = 0; i < count; ++i) {
            if (events[i].data.u64 == kWakeId) {
                uint64_t value = 0;
                // Resets the eventfd, which would otherwise stay readable. The read has to come
                // before the swap in RunPostedFailures: the other way round, a failure posted
                // between the two would lose its wake-up.
                ssize_t got = read(m_wakeFd, &value, sizeof value);
                (void)got;
                RunPostedFailures();
                continue;
            }
            // The client may have gone since the wait returned; a reference
            // keeps it while its handler runs.
            // epoll_event is packed: the id is copied out before a reference binds to it.
            const uint64_t id = events[i].data.u64;
            auto found = m_clients.find(id);
            if (found == m_clients.end()) continue;
            TalkClient* client = found->second;
            client->Ref();
            client->OnEvents(events[i].events);
            client->Unref(false);
        }
    }
}
