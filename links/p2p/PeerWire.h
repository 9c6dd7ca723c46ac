#pragma once
// The messages of a peer connection: the connect exchange through the server
// (1004 request and answer, 1005 result), and between the peers the probe
// (2000), its answer (2001), the keep-alive (2002) and the close (2004).
// Little-endian, magic 0x2012, texts fixed and NUL-terminated, as the server
// protocol. Parsers read only what arrived.
#include <cstddef>
#include <cstdint>
#include <string>

namespace p2p {

constexpr size_t kConnectMessageBytes = 504;
constexpr size_t kProbeBytes = 120;
constexpr size_t kPeerKeepAliveBytes = 24;
constexpr size_t kPeerCloseBytes = 24;
constexpr size_t kConnectResultBytes = 12;
constexpr size_t kRelayMessageBytes = 212;

enum PeerType : uint16_t {
    kProbe = 2000,
    kProbeAnswer = 2001,
    kPeerKeepAlive = 2002,
    kPeerClose = 2004,
    kPeerQuery = 2007,
    kPeerQueryAnswer = 2008,
    kRelayRequest = 3001,
    kRelayReady = 3002,
    kRelayRelease = 3003,
};

// A connect request (peer connection id 0), its answer, or a refusal (result below 0).
struct ConnectMessage {
    uint32_t connectionId = 0;
    std::string clientId;       // the sender, at most 99 characters
    std::string targetId;       // the peer asked for
    std::string mappedAddress;  // the sender's direct socket as the server saw it
    uint16_t mappedPort = 0;
    uint16_t localPort = 0;
    std::string localAddresses;  // comma-separated
    uint32_t peerConnectionId = 0;
    std::string relayAddress;
    uint16_t relayPort = 0;
    uint8_t mode = 0;
    uint32_t time = 0;
    uint32_t version = 0;
    int32_t natType = 0;
    std::string publicAddresses;
    int32_t result = 0;
    std::string passwordDigest;  // MD5 hex of the device's password, or empty
};

// A relay request (3001), its ready answer (3002) or a release (3003): the two
// ends of a connection, which the relay pairs.
struct RelayMessage {
    std::string clientId;
    uint32_t connectionId = 0;
    std::string peerId;
    uint32_t peerConnectionId = 0;
};

struct Probe {
    uint32_t connectionId = 0;
    std::string clientId;
    uint32_t counter = 0;
    uint32_t version = 0;
    uint32_t isProbe = 1;  // 1 in a probe, 0 in its answer
};

// `out` holds kConnectMessageBytes.
size_t BuildConnectMessage(uint8_t* out, const ConnectMessage& message);
bool ParseConnectMessage(const uint8_t* data, size_t length, ConnectMessage& message);

size_t BuildConnectResult(uint8_t* out, uint32_t connectionId, int32_t state);
bool ParseConnectResult(const uint8_t* data, size_t length, uint32_t& connectionId, int32_t& state);

// `out` holds kProbeBytes.
size_t BuildProbe(uint8_t* out, const Probe& probe);
bool ParseProbe(const uint8_t* data, size_t length, Probe& probe);
// The answer to a received probe: the probe as it came with type 2001, this
// side's connection id and client id, and offset 116 cleared.
size_t BuildProbeAnswer(uint8_t* out, const uint8_t* probe, size_t length, uint32_t connectionId,
                        const std::string& clientId);

size_t BuildPeerKeepAlive(uint8_t* out, uint32_t counter);
// The peer's version when the keep-alive carries one (offset 12 holds 1), else 0.
bool ParsePeerKeepAlive(const uint8_t* data, size_t length, uint32_t& version);
size_t BuildPeerClose(uint8_t* out);
// The answer to a peer query: its first 24 bytes with type 2008 and `result`
// at offset 4. `out` holds 24 bytes; 0 when the query is shorter.
size_t BuildPeerQueryAnswer(uint8_t* out, const uint8_t* query, size_t length, int32_t result);

// `out` holds kRelayMessageBytes; `type` is 3001, 3002 or 3003.
size_t BuildRelayMessage(uint8_t* out, uint16_t type, const RelayMessage& message);
bool ParseRelayMessage(const uint8_t* data, size_t length, RelayMessage& message);

}  // namespace p2p
