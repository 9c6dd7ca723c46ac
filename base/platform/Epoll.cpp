/*
 * Wraps one epoll descriptor, with -1 in m_fd meaning no set; Create must succeed before Add,
 * Modify, Remove or Wait can work.
 */
#include "platform/Epoll.h"

#include <unistd.h>

CEpoll::~CEpoll() {
    if (m_fd >= 0) ::close(m_fd);
}

CEpoll& CEpoll::operator=(CEpoll&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.m_fd;
        // The source gives up the descriptor, otherwise both destructors would close the same
        // number.
        other.m_fd = -1;
    }
    return *this;
}

bool CEpoll::Create() {
    // A second call keeps the existing set and the descriptors it watches.
    if (m_fd >= 0) return true;
    m_fd = epoll_create1(EPOLL_CLOEXEC);
    return m_fd >= 0;
}

static bool Control(int set, int operation, int descriptor, uint32_t events, uint64_t id) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = id;
    return epoll_ctl(set, operation, descriptor, &event) == 0;
}

bool CEpoll::Add(int descriptor, uint32_t events, uint64_t id) {
    return Control(m_fd, EPOLL_CTL_ADD, descriptor, events, id);
}

bool CEpoll::Modify(int descriptor, uint32_t events, uint64_t id) {
    return Control(m_fd, EPOLL_CTL_MOD, descriptor, events, id);
}

bool CEpoll::Remove(int descriptor) { return epoll_ctl(m_fd, EPOLL_CTL_DEL, descriptor, nullptr) == 0; }

int CEpoll::Wait(epoll_event* events, int capacity, int timeoutMs) {
    return epoll_wait(m_fd, events, capacity, timeoutMs);
}
