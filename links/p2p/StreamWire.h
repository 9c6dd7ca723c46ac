#pragma once
// The stream transport's datagrams (magic 0x1201, big-endian). Parsing checks
// every length against what arrived: a count or a payload length that claims
// more than the datagram holds is refused.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace p2p {

constexpr uint16_t kStreamMagic = 0x1201;
constexpr size_t kStreamDatagramMax = 1400;
constexpr size_t kStreamHeaderBytes = 16;
constexpr size_t kSegmentPayloadMax = kStreamDatagramMax - kStreamHeaderBytes;  // 1384
constexpr size_t kAckMissingMax = 346;                                          // 1384 bytes of numbers
constexpr size_t kMtuProbeMin = 512;

enum StreamType : uint16_t {
    kSync = 0x1000,
    kSyncAnswer = 0x1001,
    kData = 0x1002,
    kAck = 0x1003,
    kAckRequest = 0x1004,
    kMtuProbe = 0x1005,
    kMtuProbeAnswer = 0x1006,
    kClose = 0x1007,
};

struct StreamStamp {
    uint32_t seconds = 0;
    uint32_t micros = 0;
};

struct SyncMessage {
    StreamStamp stamp;
    uint32_t answersReceived = 0;
    uint16_t receiveCapacity = 0;
    uint16_t freeSegments = 0;
};

struct DataHeader {
    uint32_t sequence = 0;
    uint16_t payloadLength = 0;
    bool endOfWrite = false;
    uint8_t ackEvery = 0;
};

struct AckMessage {
    uint16_t freeSegments = 0;
    uint32_t highestReceived = 0;
    std::vector<uint32_t> missing;
};

// The type of a datagram of this transport, 0 when it is too short or carries another magic.
uint16_t StreamTypeOf(const uint8_t* data, size_t length);

size_t BuildSync(uint8_t* out, uint16_t type, const SyncMessage& sync);
bool ParseSync(const uint8_t* data, size_t length, SyncMessage& sync);

// Writes the 16-byte header; the payload follows at offset 16.
void BuildDataHeader(uint8_t* out, const DataHeader& header);
// The payload starts at data + 16 and is header.payloadLength bytes long.
bool ParseData(const uint8_t* data, size_t length, DataHeader& header);

size_t BuildAck(uint8_t* out, const AckMessage& ack);
bool ParseAck(const uint8_t* data, size_t length, AckMessage& ack);

size_t BuildAckRequest(uint8_t* out, uint32_t newestInFlight, const StreamStamp& stamp);
bool ParseAckRequest(const uint8_t* data, size_t length, uint32_t& newestInFlight);

// A probe of `size` bytes (zero beyond its header); `out` holds at least that.
size_t BuildMtuProbe(uint8_t* out, const StreamStamp& stamp, uint16_t size);
// The probed size of a probe or its answer (the first 16 bytes).
bool ParseMtuSize(const uint8_t* data, size_t length, uint16_t& size);

size_t BuildClose(uint8_t* out, const StreamStamp& stamp);

// Seconds and microseconds since 1970, as the stamps carry them.
StreamStamp StampNow();
// Microseconds from `earlier` to `later`; 0 when `later` is not after it.
uint64_t MicrosBetween(const StreamStamp& later, const StreamStamp& earlier);

}  // namespace p2p
