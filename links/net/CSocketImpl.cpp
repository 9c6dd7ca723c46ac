#include "net/CSocketImpl.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {
constexpr int kConnectionBufferSize = 0x10000;
constexpr int kMulticastReceiveBuffer = 1024 * 1024;
constexpr int kMulticastSendBuffer = 0x10000;
constexpr int kMulticastTtl = 10;

// Dotted text first, then the name service; the first IPv4 address is taken.
bool ResolveIpv4(const char* host, in_addr& address) {
    if (host == nullptr) return false;
    if (inet_pton(AF_INET, host, &address) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

sockaddr_in AnyAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

int WaitFor(int socket, short events, uint32_t timeoutMs) {
    pollfd entry{socket, events, 0};
    const int wait = timeoutMs > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(timeoutMs);
    return ::poll(&entry, 1, wait) == 1 ? entry.revents : 0;
}

void SetBlocking(int socket, bool blocking) {
    const int flags = fcntl(socket, F_GETFL);
    if (flags >= 0) fcntl(socket, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

void SetBuffers(int socket, int receiveSize, int sendSize) {
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveSize, sizeof receiveSize);
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize);
}

// Closes the socket when the operation fails half-way.
class SocketGuard {
public:
    explicit SocketGuard(int socket) : m_socket(socket) {}
    ~SocketGuard() {
        if (m_socket >= 0) ::close(m_socket);
    }
    int Release() {
        const int socket = m_socket;
        m_socket = -1;
        return socket;
    }
    int Get() const { return m_socket; }

private:
    int m_socket;
};
}  // namespace

void CSocketImpl::Release() { delete this; }

int CSocketImpl::OpenMulticast(int localPort, const char* groupAddress, int) {
    SocketGuard socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    if (socket.Get() < 0) return -1;
    const int ttl = kMulticastTtl;
    const int loop = 0;
    if (setsockopt(socket.Get(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0) return -1;
    if (setsockopt(socket.Get(), IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0) return -1;
    const sockaddr_in local = AnyAddress(localPort);
    if (bind(socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return -1;
    ip_mreq membership{};
    if (groupAddress == nullptr || inet_pton(AF_INET, groupAddress, &membership.imr_multiaddr) != 1) return -1;
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    if (setsockopt(socket.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) return -1;
    const int receiveSize = kMulticastReceiveBuffer;
    const int sendSize = kMulticastSendBuffer;
    if (setsockopt(socket.Get(), SOL_SOCKET, SO_RCVBUF, &receiveSize, sizeof receiveSize) != 0) return -1;
    if (setsockopt(socket.Get(), SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize) != 0) return -1;
    return socket.Release();
}

int CSocketImpl::Listen(int port, int backlog) {
    SocketGuard socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (socket.Get() < 0) return -1;
    // Lets a listener come back on its port while old connections linger.
    const int reuse = 1;
    setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    const sockaddr_in local = AnyAddress(port);
    if (bind(socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return -1;
    if (listen(socket.Get(), backlog) != 0) return -1;
    return socket.Release();
}

int CSocketImpl::Connect(const char* host, int port, uint32_t timeoutMs) {
    SocketGuard socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (socket.Get() < 0) return -1;
    const sockaddr_in local = AnyAddress(0);
    if (bind(socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return -1;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    if (!ResolveIpv4(host, peer.sin_addr)) return -1;

    SetBlocking(socket.Get(), false);
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS) {
        return -1;
    }
    if ((WaitFor(socket.Get(), POLLOUT, timeoutMs) & POLLOUT) == 0) return -1;
    int error = 0;
    socklen_t errorLength = sizeof error;
    if (getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0) return -1;

    SetBlocking(socket.Get(), true);
    // Closing resets the connection at once.
    const linger noLinger{1, 0};
    setsockopt(socket.Get(), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    SetBuffers(socket.Get(), kConnectionBufferSize, kConnectionBufferSize);
    return socket.Release();
}

int CSocketImpl::Accept(int listeningSocket, uint32_t timeoutMs) {
    if (listeningSocket < 0 || (WaitFor(listeningSocket, POLLIN, timeoutMs) & POLLIN) == 0) return -1;
    const int accepted = accept4(listeningSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) return -1;
    SetBuffers(accepted, kConnectionBufferSize, kConnectionBufferSize);
    return accepted;
}

int CSocketImpl::CloseSocket(int socket) { return ::close(socket); }

int CSocketImpl::SetBufferSizes(int socket, int receiveSize, int sendSize) {
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveSize, sizeof receiveSize);
    return setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize) == 0 ? 1 : 0;
}
