#pragma once
// Reading a frame handed to a recording writer: the 32-byte header and the
// payload behind it, checked against the length the caller gave.
#include <cstdint>
#include <cstring>

#include "stream/ZFrameHeader.h"

struct RecordFrame {
    ZFrameHeader header;
    const uint8_t* payload;
    uint32_t size;
    // Capture time in microseconds.
    uint64_t Time() const { return uint64_t(header.seconds) * 1000000u + header.microseconds; }
};

// False when the frame is null or its header's payload length reaches past
// `length` (the header plus payload the caller handed over).
inline bool ReadRecordFrame(const uint8_t* frame, int length, RecordFrame* out) {
    if (frame == nullptr || length < int(sizeof(ZFrameHeader))) return false;
    std::memcpy(&out->header, frame, sizeof(ZFrameHeader));
    if (uint64_t(out->header.payloadLength) > uint64_t(length) - sizeof(ZFrameHeader)) return false;
    out->payload = frame + sizeof(ZFrameHeader);
    out->size = out->header.payloadLength;
    return true;
}
