#pragma once
// A non-blocking UDP socket bound to a port on every local address.
#include <cstdint>
#include <string>

#include "platform/UniqueFd.h"

namespace rtsp {

class UdpSocket {
public:
    // Port 0 binds any free port. Check Valid(); Error() says why it is not.
    explicit UdpSocket(uint16_t port);

    bool Valid() const { return m_fd.valid(); }
    int Fd() const { return m_fd.get(); }
    uint16_t Port() const { return m_port; }
    const std::string& Error() const { return m_error; }

private:
    UniqueFd m_fd;
    uint16_t m_port = 0;
    std::string m_error;
};

}  // namespace rtsp
