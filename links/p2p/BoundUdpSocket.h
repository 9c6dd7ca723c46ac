#pragma once
// A UDP socket bound to a port on every local address, for the server link
// and the peer slots.
#include <cstdint>

#include "platform/UniqueFd.h"

namespace p2p {

// `flags` go beside SOCK_DGRAM; invalid when the socket cannot be made or bound.
UniqueFd BoundUdpSocket(uint16_t port, int flags);

}  // namespace p2p
