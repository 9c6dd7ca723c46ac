/*
 * Puts a length in front of each datagram received and addresses each send to one fixed peer.
 * Attach fills in the destination from the record first and only then gives the socket to the base
 * class, because SendCall reads that destination on every send.
 */
#include "net/CZevoUdpStream.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include "common/DebugPrintf.h"

namespace {
// The largest payload of one IPv4 UDP datagram.
constexpr int kMaxDatagram = 65507;
}  // namespace

CZevoUdpStream::CZevoUdpStream(IClock& clock) : CZevoSocketStream(clock) {}

int CZevoUdpStream::Attach(intptr_t socketOrRecord) {
    const auto* record = reinterpret_cast<const ZevoUdpAttach*>(socketOrRecord);
    if (record == nullptr) return -1;
    // strnlen bounds the copy, so an address that fills all 64 bytes without a terminator is not
    // read past its end.
    const std::string address(record->address, strnlen(record->address, sizeof record->address));
    m_destination.sin_family = AF_INET;
    m_destination.sin_port = htons(static_cast<uint16_t>(record->port));
    if (inet_pton(AF_INET, address.c_str(), &m_destination.sin_addr) != 1) m_destination.sin_addr.s_addr = INADDR_NONE;
    return AttachSocket(record->socket) == 0 ? 0 : -1;
}

// A closed datagram stream is inactive at once; a transfer exactly ms ago still counts.
int CZevoUdpStream::IsActive(int direction, uint32_t ms) {
    if (direction != 0 && direction != 1) return 0;
    if (IsClosed() || HasFailed(direction)) return 0;
    // Both the closed state and a failed direction are ruled out above, so a recent transfer
    // cannot hide either.
    return SinceLastTransfer(direction) <= ms ? 1 : 0;
}

int CZevoUdpStream::GetPollInterval(int, int) { return kUdpPollInterval; }

long CZevoUdpStream::ReceiveCall(int socket, void* buffer, size_t length) {
    // Without room for at least one byte after the length, the socket is left untouched.
    if (length <= static_cast<size_t>(kDatagramLengthBytes)) return 0;
    auto* frame = static_cast<uint8_t*>(buffer);
    socklen_t sourceLength = sizeof m_lastSource;
    const long received = ::recvfrom(socket, frame + kDatagramLengthBytes, length - kDatagramLengthBytes, 0,
                                     reinterpret_cast<sockaddr*>(&m_lastSource), &sourceLength);
    // 0 is an empty datagram and writes no frame; -1 goes back with errno as recvfrom set it.
    if (received <= 0) return received;
    const uint32_t datagramLength = static_cast<uint32_t>(received);
    std::memcpy(frame, &datagramLength, kDatagramLengthBytes);
    // The count covers the prefix too: a datagram of 100 bytes gives 104.
    return received + kDatagramLengthBytes;
}

long CZevoUdpStream::SendCall(int socket, const void* data, size_t length) {
    return ::sendto(socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&m_destination),
                    sizeof m_destination);
}

int CZevoUdpStream::MaxSendFetch() const { return kMaxDatagram; }

void CZevoUdpStream::OnCallFailed(int direction, int error) {
    if (direction == ZEVO_DIR_RECEIVE) {
        DebugPrintf("########################udp sock receive error[%d]", error);
    } else {
        DebugPrintf("########################udp sock send error[%d]", error);
    }
}
