/*
 * Floods one loopback UDP port from a named thread: Start opens the socket and launches Run, which
 * sends and then waits on the stop request in turn until Stop asks it to end. The socket is shared
 * with that thread, so it is opened before the thread starts and closed after it is joined.
 */
#include "StrayDatagramSender.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

// Stops here, while the members Run uses still exist.
StrayDatagramSender::~StrayDatagramSender() { Stop(); }

bool StrayDatagramSender::Start(int port, size_t bytes, uint32_t intervalMs, std::string& error) {
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        error = std::string("no socket for the stray datagrams: ") + std::strerror(errno);
        return false;
    }
    // Clears the request an earlier Stop left set, which would otherwise end the new thread's loop
    // after one datagram.
    ResetStopRequest();
    if (!StartNamedThread("StrayDatagrams", [this, port, bytes, intervalMs] { Run(port, bytes, intervalMs); })) {
        error = "the stray datagram thread did not start";
        return false;
    }
    return true;
}

void StrayDatagramSender::Stop() {
    RequestStop();
    // Joining comes before the close, so Run cannot send on a closed or reused descriptor.
    JoinThreads();
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
}

void StrayDatagramSender::Run(int port, size_t bytes, uint32_t intervalMs) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    std::vector<uint8_t> junk(bytes);
    uint8_t next = 0x5A;
    // The body runs before the first wait, so at least one send is tried even if a stop comes at
    // once.
    do {
        // The counter runs on across datagrams and wraps from 255 to 0, so with 4 bytes the first
        // holds 5A to 5D and the second starts at 5E.
        for (uint8_t& byte : junk) byte = next++;
        // Counts what the kernel accepted for sending, not what a receiver got; a failed send is
        // skipped and the loop goes on.
        if (::sendto(m_socket, junk.data(), junk.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0)
            ++m_sent;
    } while (WaitForStop(intervalMs) == 0);
}
