#pragma once
// The control messages of the tunnel on channel 0xFFFF (24 bytes, numbers
// big-endian): open (0xFF01) names a local connection's stream id and the
// target on the device; close (0xFF02) ends a stream from either side.
#include <cstddef>
#include <cstdint>
#include <string>

namespace p2p {

constexpr uint16_t kTunnelControlChannel = 0xFFFF;
constexpr uint16_t kTunnelOpen = 0xFF01;
constexpr uint16_t kTunnelClose = 0xFF02;
constexpr size_t kTunnelControlBytes = 24;

size_t BuildTunnelOpen(uint8_t* out, uint16_t streamId, const std::string& targetAddress, uint16_t targetPort);
size_t BuildTunnelClose(uint8_t* out, uint16_t streamId);
// The stream id of a control message; false when it is shorter than 2 bytes.
bool ParseTunnelStreamId(const uint8_t* data, size_t length, uint16_t& streamId);
bool ParseTunnelOpen(const uint8_t* data, size_t length, uint16_t& streamId, std::string& targetAddress,
                     uint16_t& targetPort);

}  // namespace p2p
