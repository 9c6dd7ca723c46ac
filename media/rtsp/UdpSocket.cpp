#include "rtsp/UdpSocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "rtsp/NetUtil.h"

namespace rtsp {

UdpSocket::UdpSocket(uint16_t port) {
    UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        m_error = std::string("socket() failed: ") + std::strerror(errno);
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        m_error = "bind() to UDP port " + std::to_string(port) + " failed: " + std::strerror(errno);
        return;
    }
    if (!MakeNonBlocking(fd.get())) {
        m_error = std::string("fcntl() failed: ") + std::strerror(errno);
        return;
    }
    m_port = LocalPortOf(fd.get());
    m_fd = std::move(fd);
}

}  // namespace rtsp
