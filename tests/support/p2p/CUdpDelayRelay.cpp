/*
 * Stands between two UDP endpoints and delays what they send each other. What arrives on socket A
 * leaves from socket B towards endpoint b, and the reverse, so each endpoint deals with a single
 * relay address. One thread receives, holds the datagrams by random due time and sends them; the
 * drop filter is the state it shares with callers under a lock. Stop joins the thread before
 * closing the sockets.
 */
#include "CUdpDelayRelay.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

// Binds to port 0, so the system picks one, and reports it through `port` in host byte order. On
// failure it returns -1 and leaves `port` as it was.
int BindLoopback(uint16_t& port) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Asks for 4 MiB so that bursts survive while the thread is busy; the system may grant less,
    // and the result is not needed to go on.
    int size = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

struct Held {
    int socket;
    sockaddr_in to;
    std::string bytes;
};

}  // namespace

CUdpDelayRelay::CUdpDelayRelay(uint32_t minDelayMs, uint32_t maxDelayMs)
    : m_minDelayMs(minDelayMs), m_maxDelayMs(maxDelayMs) {}

CUdpDelayRelay::~CUdpDelayRelay() { Stop(); }

bool CUdpDelayRelay::Start(const sockaddr_in& a, const sockaddr_in& b) {
    m_a = a;
    m_b = b;
    m_socketA = BindLoopback(m_portA);
    m_socketB = BindLoopback(m_portB);
    // If only one socket was bound, it stays in its member for Stop to close.
    if (m_socketA < 0 || m_socketB < 0) return false;
    return StartNamedThread("delay-relay", [this] { Loop(); });
}

void CUdpDelayRelay::Stop() {
    RequestStop();
    JoinThreads();
    if (m_socketA >= 0) close(m_socketA);
    if (m_socketB >= 0) close(m_socketB);
    m_socketA = m_socketB = -1;
}

// Sends at once, past the delay and the drop filter, yet endpoint a sees it come from the relay's
// usual port. Valid only between Start and Stop.
void CUdpDelayRelay::SendToA(const void* data, size_t length) {
    sendto(m_socketA, data, length, 0, reinterpret_cast<const sockaddr*>(&m_a), sizeof(m_a));
}

// The loop calls the filter under this lock, so after the return the former filter is no longer
// running. The filter must not call this itself.
void CUdpDelayRelay::DropFromA(std::function<bool(const uint8_t* data, size_t length)> drop) {
    std::lock_guard<std::mutex> guard(m_dropLock);
    m_dropFromA = std::move(drop);
}

void CUdpDelayRelay::Loop() {
    using Clock = std::chrono::steady_clock;
    std::multimap<Clock::time_point, Held> held;  // bounded by what the endpoints send in 200 ms
    std::uniform_int_distribution<uint32_t> delay(m_minDelayMs, m_maxDelayMs);
    std::vector<char> buffer(65536);
    while (!WaitForStop(0)) {
        int timeout = 5;
        if (!held.empty()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(held.begin()->first - Clock::now());
            timeout = static_cast<int>(std::max<long>(0, std::min<long>(5, left.count())));
        }
        pollfd fds[2] = {{m_socketA, POLLIN, 0}, {m_socketB, POLLIN, 0}};
        poll(fds, 2, timeout);
        for (int side = 0; side < 2; ++side) {
            if (!(fds[side].revents & POLLIN)) continue;
            for (;;) {
                ssize_t length = recv(fds[side].fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                // A length of 0 is a valid empty datagram and is passed on; only a negative one,
                // such as when nothing is left to read, ends the draining.
                if (length < 0) break;
                if (side == 0) {
                    std::lock_guard<std::mutex> guard(m_dropLock);
                    if (m_dropFromA &&
                        m_dropFromA(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(length))) {
                        continue;
                    }
                }
                Held item{side == 0 ? m_socketB : m_socketA, side == 0 ? m_b : m_a,
                          std::string(buffer.data(), static_cast<size_t>(length))};
                // Datagrams with different delays can swap places: one that draws 80 ms leaves
                // after one read 10 ms later that draws 30 ms.
                held.emplace(Clock::now() + std::chrono::milliseconds(delay(m_random)), std::move(item));
            }
        }
        auto now = Clock::now();
        // Sends everything due by now, earliest first, and stops at the first datagram still
        // waiting.
        while (!held.empty() && held.begin()->first <= now) {
            const Held& item = held.begin()->second;
            sendto(item.socket, item.bytes.data(), item.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&item.to),
                   sizeof(item.to));
            held.erase(held.begin());
        }
    }
}
