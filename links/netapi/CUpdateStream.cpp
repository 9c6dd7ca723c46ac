/*
 * Opens a TCP connection to the upgrade receiver within a time limit and writes each firmware
 * piece to it whole. Connect has to succeed before the pieces come; a failed send sets m_failed,
 * after which further pieces are refused at once.
 */
#include "netapi/CUpdateStream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "common/LogWrite.h"
#include "device/IDeviceConfig.h"
#include "netapi/CZDevice.h"

CUpdateStream::CUpdateStream(CZDevice* device) : m_device(device) { m_device->AddRef(); }

CUpdateStream::~CUpdateStream() {
    // The transfer is stopped while the device is still referenced, and the socket it writes to is
    // closed last.
    m_device->Config()->StopUpgradeData();
    m_device->Release();
    if (m_socket >= 0) ::close(m_socket);
}

bool CUpdateStream::Connect(const std::string& host, int port, int timeoutMs) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (port <= 0 || port > 65535 || inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return false;
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0) return false;
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) return false;
        pollfd waiting{m_socket, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // A refused connection also makes the socket writable, so SO_ERROR decides; on failure the
        // destructor closes the socket.
        if (::poll(&waiting, 1, timeoutMs) != 1 || getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 ||
            error != 0)
            return false;
    }
    // The transfer itself blocks, on the device-access library's own thread; a
    // receiver that stops reading fails it instead of holding it for ever.
    timeval limit{kSendTimeoutSeconds, 0};
    return fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) & ~O_NONBLOCK) == 0 &&
           setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

int32_t CUpdateStream::Send(const void* data, int length) {
    if (m_failed || m_socket < 0) return -1;
    const auto* bytes = static_cast<const char*>(data);
    int sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(m_socket, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        // A signal that arrives before a byte went out is no failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            LogWrite("firmware upgrade: sending to the device failed after %d of %d bytes of a piece", sent, length);
            m_failed = true;
            return -1;
        }
        // send may take part of a piece: with 300 of 1000 bytes taken, the next call starts at
        // offset 300 with 700 left.
        sent += static_cast<int>(n);
    }
    return 0;
}
