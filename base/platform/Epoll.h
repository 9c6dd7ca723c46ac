#pragma once
// An epoll set that closes itself: the transport's dispatcher waits on one.
// Level- or edge-triggered, one-shot or not, is the caller's choice of events.
#include <cstdint>
#include <sys/epoll.h>

class CEpoll {
public:
    CEpoll() = default;
    ~CEpoll();
    CEpoll(const CEpoll&) = delete;
    CEpoll& operator=(const CEpoll&) = delete;
    CEpoll(CEpoll&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    CEpoll& operator=(CEpoll&& other) noexcept;

    // Creates the set (close-on-exec); false when the system refuses.
    bool Create();
    bool Valid() const { return m_fd >= 0; }

    // Watches `descriptor` for `events`, with `id` handed back by Wait.
    bool Add(int descriptor, uint32_t events, uint64_t id);
    // Changes what `descriptor` is watched for; errno is ENOENT when it is not in the set.
    bool Modify(int descriptor, uint32_t events, uint64_t id);
    bool Remove(int descriptor);

    // Waits up to `timeoutMs` (-1: no limit) for up to `capacity` events; the
    // count, 0 on time-out, -1 on error (EINTR included).
    int Wait(epoll_event* events, int capacity, int timeoutMs);

private:
    int m_fd = -1;
};
