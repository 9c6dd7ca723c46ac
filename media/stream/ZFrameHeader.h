#pragma once
// The 32-byte header in front of every media frame that travels through the system:
// from the RTSP stream library to the device layer, the play windows, the decoder
// adapters, the play engine and the recorders. All fields little-endian; the payload
// follows at byte 32. The natural layout has no padding (checked below).
#include <cstddef>
#include <cstdint>

struct ZFrameHeader {
    uint32_t magic;          // always kZFrameMagic
    uint32_t frameNumber;    // the sender's frame counter
    uint32_t frameType;      // kZFrameType*
    uint32_t codec;          // kZFrameCodec*
    uint16_t width;          // video: picture width; audio: a rate (frames per second or sample rate)
    uint16_t height;         // video: picture height; audio: 0
    uint32_t seconds;        // presentation time, whole seconds of the RTP clock
    uint32_t microseconds;   // presentation time, fraction (0..999999, whole milliseconds)
    uint32_t payloadLength;  // bytes that follow the header
};

static_assert(sizeof(ZFrameHeader) == 32, "ZFrameHeader is 32 bytes on the wire");
static_assert(offsetof(ZFrameHeader, width) == 16 && offsetof(ZFrameHeader, seconds) == 20 &&
                  offsetof(ZFrameHeader, payloadLength) == 28,
              "ZFrameHeader field offsets");

// A block whose first word (read little-endian) differs is not a frame; its bytes are A9 DC 32 01.
constexpr uint32_t kZFrameMagic = 0x0132DCA9;  // 20110505

// Frame types. The RTP header extension carries the type in 4 bits, so every value 0..15
// may arrive from a device and is passed on unchanged.
constexpr uint32_t kZFrameTypeVideoKey = 1;  // H.264 access unit that begins with an SPS or PPS
constexpr uint32_t kZFrameTypeVideo = 2;     // other video frame
constexpr uint32_t kZFrameTypeAudio = 4;
constexpr uint32_t kZFrameTypeGenericSized = 5;  // generic frame whose extension carries a picture size
constexpr uint32_t kZFrameTypeEndOfStream = 15;

// Codecs.
constexpr uint32_t kZFrameCodecH264 = 11;
constexpr uint32_t kZFrameCodecMpeg4 = 12;  // reported only by the media-information query
constexpr uint32_t kZFrameCodecMjpeg = 13;  // reported only by the media-information query
constexpr uint32_t kZFrameCodecPcma = 21;   // G.711 A-law
constexpr uint32_t kZFrameCodecPcmu = 22;   // G.711 µ-law
constexpr uint32_t kZFrameCodecGeneric = 31;
