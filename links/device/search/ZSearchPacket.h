#pragma once
// The device search datagram: a 152-byte header (integers 32-bit little-endian,
// texts in fixed fields) followed by `length` bytes of payload.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZSearchPacket {
    char source[32];       // sender tag; an answer's is the device's
    char destination[32];  // a request's device id; an answer's request tag
    int32_t msgId;
    int32_t regno;  // the request's sequence number, repeated by the answer
    int32_t args;
    int32_t port;  // the sender's local port, where answers go
    int32_t err;   // an answer's error code; 0 in requests
    char text1[32];
    char text2[32];
    int32_t length;  // payload bytes; 0 or less: none
};
static_assert(sizeof(ZSearchPacket) == 152, "the search packet header is 152 bytes");
static_assert(offsetof(ZSearchPacket, msgId) == 64 && offsetof(ZSearchPacket, text1) == 84 &&
                  offsetof(ZSearchPacket, length) == 148,
              "search packet header layout");

constexpr int kSearchHeaderSize = 152;
// One datagram holds the header and at most this much payload.
constexpr int kMaxSearchPayload = 65507 - kSearchHeaderSize;

// A received packet, its texts copied out of their fields (read up to the
// width of the field, so always terminated).
struct SearchPacket {
    std::string source;
    std::string destination;
    int32_t msgId = 0;
    int32_t regno = 0;
    int32_t args = 0;
    int32_t port = 0;
    int32_t err = 0;
    std::string text1;
    std::string text2;
    int32_t length = 0;                // as received; the payload is empty when it is 0 or less
    const uint8_t* payload = nullptr;  // into the parsed bytes
};

enum class SearchParse {
    kPacket,     // one whole packet; `consumed` bytes
    kNeedMore,   // the bytes end inside the header or the payload
    kMalformed,  // a payload length no datagram can carry: the packet boundaries are lost
};

// Parses the packet at the start of `data`.
SearchParse ParseSearchPacket(const uint8_t* data, size_t size, SearchPacket& packet, size_t& consumed);

// The datagram of a packet: the header with its texts cut to their fields
// (always terminated) and the payload; `header.length` is set from `payloadLength`.
std::vector<uint8_t> EncodeSearchPacket(ZSearchPacket header, const void* payload, int payloadLength);
