/*
 * Wraps the socket calls for IPv4 addresses, receive buffers and bound sockets. Callers deal in
 * host-order port numbers; the conversion to and from network order happens here. Failures come
 * back as values, not exceptions: false, an empty string, 0 or -1, while the two openers share one
 * helper that hands back an empty UniqueFd and puts the reason in `error`.
 */
#include "rtsp/NetUtil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace rtsp {

bool MakeNonBlocking(int fd) {
    // F_SETFL replaces the whole set of status flags, so the present ones are read first and kept.
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string FormatAddress(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

std::string PeerAddressOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "";
    return FormatAddress(address);
}

std::string LocalIpv4Of(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "";
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

bool ResolveIpv4(const std::string& host, uint16_t port, sockaddr_in& out) {
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    // A dotted address is used as it stands. The name lookup below may block the calling thread
    // while it waits for an answer.
    if (inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    // The first result is used. Its address must be copied before freeaddrinfo releases the list;
    // the port was already set above.
    out.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

int GetReceiveBufferSize(int fd) {
    int size = 0;
    socklen_t length = sizeof size;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) return -1;
    return size;
}

int IncreaseReceiveBufferTo(int fd, int bytes) {
    int current = GetReceiveBufferSize(fd);
    if (current >= bytes) return current;
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0) return -1;
    // Read back because the kernel may adjust or cap the request, so the answer can differ from
    // `bytes`.
    return GetReceiveBufferSize(fd);
}

namespace {

// A non-blocking socket of `type` bound to `port` on every address; `what`
// names the port in the error.
UniqueFd OpenSocketBoundTo(int type, bool reuseAddress, const char* what, uint16_t port, std::string& error) {
    UniqueFd fd(socket(AF_INET, type, 0));
    if (!fd.valid()) {
        error = std::string("socket() failed: ") + std::strerror(errno);
        return UniqueFd();
    }
    // Allows a TCP port to be bound again while old connections on it are in TIME_WAIT. On Linux,
    // UDP sockets that set it can share a port, so the UDP opener leaves it off.
    if (reuseAddress) {
        int yes = 1;
        setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = std::string("bind() to ") + what + " " + std::to_string(port) + " failed: " + std::strerror(errno);
        return UniqueFd();
    }
    if (!MakeNonBlocking(fd.get())) {
        error = std::string("fcntl() failed: ") + std::strerror(errno);
        return UniqueFd();
    }
    return fd;
}

}  // namespace

UniqueFd OpenTcpSocketBoundTo(uint16_t port, std::string& error) {
    return OpenSocketBoundTo(SOCK_STREAM, true, "port", port, error);
}

UniqueFd OpenUdpSocketBoundTo(uint16_t port, std::string& error) {
    return OpenSocketBoundTo(SOCK_DGRAM | SOCK_CLOEXEC, false, "UDP port", port, error);
}

uint16_t LocalPortOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // After a bind to port 0, this is how the port chosen by the system becomes known.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

}  // namespace rtsp
