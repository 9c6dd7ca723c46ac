/*
 * Converts the messages of a peer connection between structs and fixed-offset datagrams. Each
 * builder writes the head through PutServerHead and returns the datagram's length, and the buffer
 * must already have room for it. Each parser checks length and type before it touches its outputs,
 * so a refused datagram leaves them as they were. Offsets are repeated by hand in builder and
 * parser, so a layout change has to be made in both.
 */
#include "p2p/PeerWire.h"

#include "p2p/ByteOrder.h"
#include "p2p/ServerWire.h"

#include <cstring>

namespace p2p {

size_t BuildConnectMessage(uint8_t* out, const ConnectMessage& message) {
    // Clears the bytes no field covers, such as offset 350 between the relay port and the mode, so
    // that nothing left in the buffer is sent.
    std::memset(out, 0, kConnectMessageBytes);
    PutServerHead(out, kConnectRequest);
    PutLe32(out + 4, message.connectionId);
    PutFixedText(out + 8, 100, message.clientId);
    PutFixedText(out + 108, 100, message.targetId);
    PutFixedText(out + 208, 16, message.mappedAddress);
    PutLe16(out + 224, message.mappedPort);
    PutLe16(out + 226, message.localPort);
    PutFixedText(out + 228, 100, message.localAddresses);
    PutLe32(out + 328, message.peerConnectionId);
    PutFixedText(out + 332, 16, message.relayAddress);
    PutLe16(out + 348, message.relayPort);
    out[351] = message.mode;
    PutLe32(out + 352, message.time);
    PutLe32(out + 356, message.version);
    PutLe32(out + 360, static_cast<uint32_t>(message.natType));
    PutFixedText(out + 364, 100, message.publicAddresses);
    PutLe32(out + 464, static_cast<uint32_t>(message.result));
    PutFixedText(out + 468, 36, message.passwordDigest);
    return kConnectMessageBytes;
}

bool ParseConnectMessage(const uint8_t* data, size_t length, ConnectMessage& message) {
    // With 504 bytes present, every fixed offset below lies inside the datagram; a longer one is
    // accepted and its tail ignored.
    if (length < kConnectMessageBytes || ServerTypeOf(data, length) != kConnectRequest) return false;
    message.connectionId = GetLe32(data + 4);
    message.clientId = ReadFixedText(data, length, 8, 100);
    message.targetId = ReadFixedText(data, length, 108, 100);
    message.mappedAddress = ReadFixedText(data, length, 208, 16);
    message.mappedPort = GetLe16(data + 224);
    message.localPort = GetLe16(data + 226);
    message.localAddresses = ReadFixedText(data, length, 228, 100);
    message.peerConnectionId = GetLe32(data + 328);
    message.relayAddress = ReadFixedText(data, length, 332, 16);
    message.relayPort = GetLe16(data + 348);
    message.mode = data[351];
    message.time = GetLe32(data + 352);
    message.version = GetLe32(data + 356);
    message.natType = static_cast<int32_t>(GetLe32(data + 360));
    message.publicAddresses = ReadFixedText(data, length, 364, 100);
    // The signed value travels as its 32-bit pattern, so a refusal below 0 comes back negative.
    message.result = static_cast<int32_t>(GetLe32(data + 464));
    message.passwordDigest = ReadFixedText(data, length, 468, 36);
    return true;
}

// The three writes cover all 12 bytes, so the buffer needs no clearing first.
size_t BuildConnectResult(uint8_t* out, uint32_t connectionId, int32_t state) {
    PutServerHead(out, kConnectResult);
    PutLe32(out + 4, connectionId);
    PutLe32(out + 8, static_cast<uint32_t>(state));
    return kConnectResultBytes;
}

bool ParseConnectResult(const uint8_t* data, size_t length, uint32_t& connectionId, int32_t& state) {
    if (length < kConnectResultBytes || ServerTypeOf(data, length) != kConnectResult) return false;
    connectionId = GetLe32(data + 4);
    state = static_cast<int32_t>(GetLe32(data + 8));
    return true;
}

size_t BuildProbe(uint8_t* out, const Probe& probe) {
    std::memset(out, 0, kProbeBytes);
    PutServerHead(out, kProbe);
    PutLe32(out + 4, probe.connectionId);
    PutFixedText(out + 8, 100, probe.clientId);
    PutLe32(out + 108, probe.counter);
    PutLe32(out + 112, probe.version);
    PutLe32(out + 116, probe.isProbe);
    return kProbeBytes;
}

bool ParseProbe(const uint8_t* data, size_t length, Probe& probe) {
    uint16_t type = ServerTypeOf(data, length);
    // Probe and answer share one layout and both pass. The type is not handed back; the caller
    // sees only the isProbe field from offset 116.
    if (length < kProbeBytes || (type != kProbe && type != kProbeAnswer)) return false;
    probe.connectionId = GetLe32(data + 4);
    probe.clientId = ReadFixedText(data, length, 8, 100);
    probe.counter = GetLe32(data + 108);
    probe.version = GetLe32(data + 112);
    probe.isProbe = GetLe32(data + 116);
    return true;
}

size_t BuildProbeAnswer(uint8_t* out, const uint8_t* probe, size_t length, uint32_t connectionId,
                        const std::string& clientId) {
    // A longer probe is cut to 120 bytes and a shorter one filled with zeros: after 80 received
    // bytes, 40 zeros follow.
    if (length > kProbeBytes) length = kProbeBytes;
    std::memcpy(out, probe, length);
    if (length < kProbeBytes) std::memset(out + length, 0, kProbeBytes - length);
    // The head, ids and flag are written over the copy, so they must come after it. The counter at
    // 108 and the version at 112 stay as received, which lets the prober match the answer to its
    // probe.
    PutServerHead(out, kProbeAnswer);
    PutLe32(out + 4, connectionId);
    PutFixedText(out + 8, 100, clientId);
    PutLe32(out + 116, 0);
    return kProbeBytes;
}

size_t BuildPeerKeepAlive(uint8_t* out, uint32_t counter) {
    std::memset(out, 0, kPeerKeepAliveBytes);
    PutServerHead(out, kPeerKeepAlive);
    PutLe32(out + 4, counter);
    PutLe32(out + 8, kProtocolVersion);
    // Marks the version at offset 8 as present; ParsePeerKeepAlive reports 0 without this 1.
    PutLe32(out + 12, 1);
    return kPeerKeepAliveBytes;
}

bool ParsePeerKeepAlive(const uint8_t* data, size_t length, uint32_t& version) {
    // Needs 16 bytes rather than the 24 that are built, because the last field read ends at offset
    // 16. A keep-alive without a version is still valid and returns true.
    if (length < 16 || ServerTypeOf(data, length) != kPeerKeepAlive) return false;
    version = GetLe32(data + 12) == 1 ? GetLe32(data + 8) : 0;
    return true;
}

size_t BuildPeerClose(uint8_t* out) {
    std::memset(out, 0, kPeerCloseBytes);
    PutServerHead(out, kPeerClose);
    return kPeerCloseBytes;
}

size_t BuildPeerQueryAnswer(uint8_t* out, const uint8_t* query, size_t length, int32_t result) {
    // A return of 0 means nothing was written to the buffer, so there is no answer to send.
    if (length < 24) return 0;
    // Bytes 8 to 23 of the query go back unchanged; only the head and the result at offset 4 are
    // replaced.
    std::memcpy(out, query, 24);
    PutServerHead(out, kPeerQueryAnswer);
    PutLe32(out + 4, static_cast<uint32_t>(result));
    return 24;
}

size_t BuildRelayMessage(uint8_t* out, uint16_t type, const RelayMessage& message) {
    std::memset(out, 0, kRelayMessageBytes);
    PutServerHead(out, type);
    PutFixedText(out + 4, 100, message.clientId);
    PutLe32(out + 104, message.connectionId);
    PutFixedText(out + 108, 100, message.peerId);
    PutLe32(out + 208, message.peerConnectionId);
    return kRelayMessageBytes;
}

bool ParseRelayMessage(const uint8_t* data, size_t length, RelayMessage& message) {
    uint16_t type = ServerTypeOf(data, length);
    // The range test relies on the three relay types being consecutive, 3001 to 3003. A datagram
    // with a wrong magic has type 0 and fails the lower bound.
    if (length < kRelayMessageBytes || type < kRelayRequest || type > kRelayRelease) return false;
    message.clientId = ReadFixedText(data, length, 4, 100);
    message.connectionId = GetLe32(data + 104);
    message.peerId = ReadFixedText(data, length, 108, 100);
    message.peerConnectionId = GetLe32(data + 208);
    return true;
}

}  // namespace p2p
