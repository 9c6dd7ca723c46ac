#pragma once
// Device extension headers at the start of a frame's payload: a 4-byte tag
// ("HBMS" or "MSV2") and a word whose bits 0-8 give the header's length, tag
// included. The decoder must never see them, so they are cut off here.
#include <cstddef>
#include <cstdint>
#include <vector>

// A word of the extension header (little-endian).
inline uint32_t ExtensionWord(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

enum class StreamKind : int32_t { Unknown = 0, Plain = 1, Hbms = 2, Msv2 = 3 };

// The tag a payload starts with (payloads of 20 bytes or less carry none).
StreamKind PayloadTag(const uint8_t* payload, size_t payloadLength);

// The extension header's length (bits 0-8 of the payload's second word), or -1
// when the payload cannot hold the tag and that word or the header reaches
// beyond the payload.
int32_t ExtensionLength(const uint8_t* payload, size_t payloadLength);

// Rebuilds `frame` (32-byte header, payload) without its extension header into
// `out`, whose capacity is `capacity` bytes: the frame header with the payload
// length reduced and the payload behind the extension. False (and `out` left
// unchanged) when the frame does not fit the capacity or the extension does not
// fit the payload.
bool StripExtension(const uint8_t* frame, size_t payloadLength, size_t capacity, std::vector<uint8_t>& out);
