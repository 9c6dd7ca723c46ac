#pragma once
// One reactor thread serving talk connections: a level-triggered epoll set,
// one ready socket's handler after another with the loop lock held. Open and
// close from other threads take the same lock, so once a client is removed
// (or closed) no handler of it runs any more.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "common/ZThreadOwner.h"
#include "platform/Epoll.h"

struct TalkClient;

struct TalkLoop : public CZThreadOwner {
    TalkLoop();
    ~TalkLoop() override;

    // Creates the set and its wake-up descriptor and starts the thread.
    bool Start();
    // Ends the thread and waits for it.
    void Stop();

    // Adds the client, watched for `events`, and counts it. False when the
    // system refuses (nothing is then registered).
    bool Register(TalkClient* client, uint32_t events);
    void Watch(TalkClient* client, uint32_t events);
    // Takes the client's socket out of the set; the client stays counted.
    void Unwatch(TalkClient* client);
    void Unregister(TalkClient* client);
    // Has the loop thread fail the client (a send that stopped short).
    void PostFailure(TalkClient* client);

    int ClientCount() const { return m_count.load(); }
    // The loop lock: held around every handler; recursive for the loop thread.
    std::recursive_mutex& Lock() { return m_lock; }

private:
    void Run();
    void Wake();
    void RunPostedFailures();

    CEpoll m_epoll;
    int m_wakeFd = -1;
    std::recursive_mutex m_lock;
    std::map<uint64_t, TalkClient*> m_clients;  // by the client's serial number
    std::atomic<int> m_count{0};
    std::atomic<bool> m_running{false};
    std::mutex m_postedMutex;
    std::vector<uint64_t> m_postedFailures;
};
