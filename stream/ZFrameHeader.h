#pragma once
// The 32-byte header in front of every media frame, little-endian, followed
// at once by the payload.
#include <cstdint>

constexpr uint32_t kZFrameMagic = 0x0132DCA9;  // 20110505

struct ZFrameHeader {
    uint32_t magic;
    uint32_t frameNumber;
    uint32_t frameType;  // 1 key frame, 2 other video, 4 audio, 5 generic, 15 end of stream
    uint32_t codec;      // 11 H.264, 12 MPEG-4, 13 MJPEG, 21 PCMA, 22 PCMU, 31 generic
    uint16_t width;      // audio: a rate
    uint16_t height;
    uint32_t seconds;
    uint32_t microseconds;
    uint32_t payloadLength;
};
static_assert(sizeof(ZFrameHeader) == 32, "ZFrameHeader is 32 bytes");
