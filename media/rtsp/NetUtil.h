#pragma once
// Small socket helpers shared by the RTSP connection, the RTP sockets and the
// back-connect listener.
#include <netinet/in.h>

#include <cstdint>
#include <string>

#include "platform/UniqueFd.h"

namespace rtsp {

bool MakeNonBlocking(int fd);
// "a.b.c.d:port" of an IPv4 address.
std::string FormatAddress(const sockaddr_in& address);
// The peer's and our own address of a connected socket, as "a.b.c.d:port".
std::string PeerAddressOf(int fd);
// Our own IPv4 address of a connected socket in dotted form ("" when unknown).
std::string LocalIpv4Of(int fd);
// Resolves an IPv4 host name or dotted address; false when it cannot.
bool ResolveIpv4(const std::string& host, uint16_t port, sockaddr_in& out);

// Receive buffer of a socket in bytes; -1 on error.
int GetReceiveBufferSize(int fd);
// Raises the receive buffer to at least `bytes`; answers the size it now has (-1 on error).
int IncreaseReceiveBufferTo(int fd, int bytes);

// A non-blocking TCP socket bound to `port` on every address (0 = any port); invalid on failure.
UniqueFd OpenTcpSocketBoundTo(uint16_t port, std::string& error);
// A non-blocking UDP socket likewise, closed on exec.
UniqueFd OpenUdpSocketBoundTo(uint16_t port, std::string& error);
// The local port of a bound socket; 0 when unknown.
uint16_t LocalPortOf(int fd);

}  // namespace rtsp
