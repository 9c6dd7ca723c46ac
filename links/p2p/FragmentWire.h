#pragma once
// The fragment carrier of a peer connection with an older peer (no stream):
// a message of up to 10400 bytes goes as 1 to 8 fragments (2005) of 1300
// bytes, the last one the rest; a fragment with index = count and no payload
// asks for the receiver's status (2006), a bitmap of the fragments it holds
// (bit 7 - k for fragment k). Little-endian, magic 0x2012.
//
// Counts, indexes, total lengths and payload lengths from the peer are checked
// against each other before any byte is copied.
#include <cstddef>
#include <cstdint>

namespace p2p {

constexpr size_t kFragmentHeaderBytes = 20;
constexpr size_t kFragmentPayloadMax = 1300;
constexpr size_t kFragmentsMax = 8;
constexpr size_t kFragmentMessageMax = kFragmentPayloadMax * kFragmentsMax;  // 10400
constexpr size_t kFragmentStatusBytes = 10;

enum FragmentType : uint16_t {
    kFragment = 2005,
    kFragmentStatus = 2006,
};

struct FragmentHeader {
    uint16_t number = 0;
    uint8_t count = 0;
    uint8_t index = 0;  // count in a status request
    uint16_t channel = 0;
    uint16_t subChannel = 0;
    uint8_t confirmed = 0;
    uint8_t attempt = 0;
    uint8_t ciphered = 0;
    uint32_t total = 0;
};

struct FragmentStatus {
    uint16_t number = 0;
    uint8_t count = 0;
    uint8_t attempt = 0;
    uint8_t bitmap = 0;
};

// Fragments a message of `total` bytes takes (0 for none or more than 10400).
uint8_t FragmentCount(uint32_t total);
// Payload bytes of fragment `index` of a message of `total` bytes.
size_t FragmentPayload(uint32_t total, uint8_t index);
// The bitmap bit of fragment `index`.
inline uint8_t FragmentBit(uint8_t index) { return static_cast<uint8_t>(0x80u >> index); }

// `out` holds kFragmentHeaderBytes + kFragmentPayloadMax; a status request has no payload.
size_t BuildFragment(uint8_t* out, const FragmentHeader& header, const uint8_t* payload, size_t length);
// A fragment or status request whose numbers agree; the payload is deciphered
// in place when the ciphered flag is set.
bool ParseFragment(uint8_t* data, size_t length, FragmentHeader& header, const uint8_t** payload,
                   size_t* payloadLength);

size_t BuildFragmentStatus(uint8_t* out, const FragmentStatus& status);
bool ParseFragmentStatus(const uint8_t* data, size_t length, FragmentStatus& status);

}  // namespace p2p
