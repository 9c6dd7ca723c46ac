/*
 * Writes and reads the tunnel's fixed 24-byte control messages: stream id at 0, target address as
 * text at 2, target port at 22. A close uses the same size with only the id set.
 */
#include "p2p/TunnelControl.h"

#include "p2p/ByteOrder.h"
#include "p2p/ServerWire.h"

#include <cstring>

namespace p2p {

size_t BuildTunnelOpen(uint8_t* out, uint16_t streamId, const std::string& targetAddress, uint16_t targetPort) {
    std::memset(out, 0, kTunnelControlBytes);
    PutBe16(out, streamId);
    // Copies at most 19 characters, so the last byte of the 20-byte field stays zero from the
    // memset and ends the text. A longer address is cut.
    std::memcpy(out + 2, targetAddress.data(), targetAddress.size() < 19 ? targetAddress.size() : 19);
    PutBe16(out + 22, targetPort);
    return kTunnelControlBytes;
}

size_t BuildTunnelClose(uint8_t* out, uint16_t streamId) {
    std::memset(out, 0, kTunnelControlBytes);
    PutBe16(out, streamId);
    return kTunnelControlBytes;
}

bool ParseTunnelStreamId(const uint8_t* data, size_t length, uint16_t& streamId) {
    if (length < 2) return false;
    streamId = GetBe16(data);
    return true;
}

bool ParseTunnelOpen(const uint8_t* data, size_t length, uint16_t& streamId, std::string& targetAddress,
                     uint16_t& targetPort) {
    if (length < kTunnelControlBytes) return false;
    streamId = GetBe16(data);
    targetAddress = ReadFixedText(data, length, 2, 20);
    targetPort = GetBe16(data + 22);
    return true;
}

}  // namespace p2p
