/*
 * Turns the stream transport's messages into big-endian bytes and back. The parsers check only
 * lengths and values, not the magic or the type, so StreamTypeOf has to choose the parser first.
 * Builders write into the caller's buffer, which must have room for the whole message, and do not
 * check it. StampNow makes the stamps that several messages carry, and MicrosBetween measures the
 * time between two of them.
 */
#include "p2p/StreamWire.h"

#include "p2p/ByteOrder.h"

#include <cstring>
#include <sys/time.h>

namespace p2p {

namespace {

void PutStreamHead(uint8_t* out, uint16_t type) {
    PutBe16(out, kStreamMagic);
    PutBe16(out + 2, type);
}

}  // namespace

uint16_t StreamTypeOf(const uint8_t* data, size_t length) {
    if (length < 4 || GetBe16(data) != kStreamMagic) return 0;
    return GetBe16(data + 2);
}

// The sync and its answer share this 20-byte layout; `type` alone tells them apart.
size_t BuildSync(uint8_t* out, uint16_t type, const SyncMessage& sync) {
    PutStreamHead(out, type);
    PutBe32(out + 4, sync.stamp.seconds);
    PutBe32(out + 8, sync.stamp.micros);
    PutBe32(out + 12, sync.answersReceived);
    PutBe16(out + 16, sync.receiveCapacity);
    PutBe16(out + 18, sync.freeSegments);
    return 20;
}

bool ParseSync(const uint8_t* data, size_t length, SyncMessage& sync) {
    if (length < 20) return false;
    sync.stamp.seconds = GetBe32(data + 4);
    sync.stamp.micros = GetBe32(data + 8);
    sync.answersReceived = GetBe32(data + 12);
    sync.receiveCapacity = GetBe16(data + 16);
    sync.freeSegments = GetBe16(data + 18);
    return true;
}

void BuildDataHeader(uint8_t* out, const DataHeader& header) {
    // Clears the bytes no field sets (11 and 13 to 15), so nothing left in a reused buffer is
    // sent. The payload from offset 16 on is not touched.
    std::memset(out, 0, kStreamHeaderBytes);
    PutStreamHead(out, kData);
    PutBe32(out + 4, header.sequence);
    PutBe16(out + 8, header.payloadLength);
    out[10] = header.endOfWrite ? 1 : 0;
    out[12] = header.ackEvery;
}

bool ParseData(const uint8_t* data, size_t length, DataHeader& header) {
    // Must come before the subtraction below, which would wrap around for fewer than 16 bytes. The
    // fields are filled before they are judged, so after false `header` holds refused values.
    if (length < kStreamHeaderBytes) return false;
    header.sequence = GetBe32(data + 4);
    header.payloadLength = GetBe16(data + 8);
    header.endOfWrite = data[10] != 0;
    header.ackEvery = data[12];
    // The length claimed must be what arrived and what a segment holds.
    return header.sequence != 0 && header.payloadLength > 0 && header.payloadLength <= kSegmentPayloadMax &&
           header.payloadLength <= length - kStreamHeaderBytes;
}

size_t BuildAck(uint8_t* out, const AckMessage& ack) {
    // At most 346 numbers are sent, which makes the largest ack 16 + 4 * 346 = 1400 bytes, a full
    // datagram. Later entries of `missing` are dropped.
    size_t count = ack.missing.size() < kAckMissingMax ? ack.missing.size() : kAckMissingMax;
    PutStreamHead(out, kAck);
    PutBe16(out + 4, ack.freeSegments);
    PutBe16(out + 6, static_cast<uint16_t>(count));
    PutBe32(out + 8, ack.highestReceived);
    PutBe32(out + 12, 0);
    for (size_t i = 0; i < count; ++i) PutBe32(out + 16 + 4 * i, ack.missing[i]);
    return 16 + 4 * count;
}

bool ParseAck(const uint8_t* data, size_t length, AckMessage& ack) {
    if (length < 16) return false;
    ack.freeSegments = GetBe16(data + 4);
    size_t count = GetBe16(data + 6);
    ack.highestReceived = GetBe32(data + 8);
    // With 28 bytes there is room for (28 - 16) / 4 = 3 numbers; with 27 for only 2, so a count of
    // 3 is refused. `missing` is then unchanged, but the two fields above are already overwritten.
    if (count > kAckMissingMax || count > (length - 16) / 4) return false;
    ack.missing.resize(count);
    for (size_t i = 0; i < count; ++i) ack.missing[i] = GetBe32(data + 16 + 4 * i);
    return true;
}

size_t BuildAckRequest(uint8_t* out, uint32_t newestInFlight, const StreamStamp& stamp) {
    PutStreamHead(out, kAckRequest);
    PutBe32(out + 4, newestInFlight);
    PutBe32(out + 8, stamp.seconds);
    PutBe32(out + 12, stamp.micros);
    return 16;
}

bool ParseAckRequest(const uint8_t* data, size_t length, uint32_t& newestInFlight) {
    if (length < 16) return false;
    newestInFlight = GetBe32(data + 4);
    return true;
}

// `size` must cover the header fields, which reach to byte 13 whatever it says.
size_t BuildMtuProbe(uint8_t* out, const StreamStamp& stamp, uint16_t size) {
    std::memset(out, 0, size);
    PutStreamHead(out, kMtuProbe);
    PutBe32(out + 4, stamp.seconds);
    PutBe32(out + 8, stamp.micros);
    PutBe16(out + 12, size);
    return size;
}

bool ParseMtuSize(const uint8_t* data, size_t length, uint16_t& size) {
    if (length < 16) return false;
    size = GetBe16(data + 12);
    return true;
}

size_t BuildClose(uint8_t* out, const StreamStamp& stamp) {
    PutStreamHead(out, kClose);
    PutBe32(out + 4, stamp.seconds);
    PutBe32(out + 8, stamp.micros);
    return 12;
}

StreamStamp StampNow() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return {static_cast<uint32_t>(now.tv_sec), static_cast<uint32_t>(now.tv_usec)};
}

uint64_t MicrosBetween(const StreamStamp& later, const StreamStamp& earlier) {
    // Signed 64-bit totals keep a reversed pair from wrapping into a huge interval. From 9 s
    // 999900 to 10 s 100 it is 10000100 - 9999900 = 200 microseconds.
    int64_t a = static_cast<int64_t>(later.seconds) * 1000000 + later.micros;
    int64_t b = static_cast<int64_t>(earlier.seconds) * 1000000 + earlier.micros;
    return a > b ? static_cast<uint64_t>(a - b) : 0;
}

}  // namespace p2p
