#include "rtsp/UdpSocket.h"

#include <utility>

#include "rtsp/NetUtil.h"

namespace rtsp {

UdpSocket::UdpSocket(uint16_t port) {
    UniqueFd fd = OpenUdpSocketBoundTo(port, m_error);
    if (!fd.valid()) return;
    m_port = LocalPortOf(fd.get());
    m_fd = std::move(fd);
}

}  // namespace rtsp
