#pragma once
// Splits the bytes of an RTSP connection into RTSP messages and interleaved "$" frames
// (and the bytes of a back-connect RTP connection into "$" frames). Works on a buffer
// the caller owns: it never reads past `size` and never allocates more than the limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rtsp/RtspMessage.h"

namespace rtsp {

struct RtspParseLimits {
    size_t maxHeaderBytes = 16384;  // start line and headers, with the blank line
    size_t maxHeaders = 64;
    size_t maxBodyBytes = 65536;
};

enum class RtspParseStatus {
    NeedMore,  // nothing complete yet; keep the bytes and read more
    Message,   // `message` holds one complete RTSP message
    Frame,     // `frameChannel`, `frameData`, `frameSize` describe one "$" frame inside the buffer
    Error,     // `error` says what is wrong at `errorOffset`; the stream cannot be resynchronised
};

struct RtspParseResult {
    RtspParseStatus status = RtspParseStatus::NeedMore;
    size_t consumed = 0;  // bytes of the buffer used by the message or frame (also skipped blank lines)
    RtspMessage message;
    uint8_t frameChannel = 0;
    const uint8_t* frameData = nullptr;
    size_t frameSize = 0;
    std::string error;
    size_t errorOffset = 0;
};

// Looks at the start of `data` for one complete item.
RtspParseResult ParseRtspStream(const uint8_t* data, size_t size, const RtspParseLimits& limits = RtspParseLimits());

// Parses a complete header block (start line, headers, blank line) of `size` bytes into `message`
// without its body; false with a reason on malformed input.
bool ParseRtspHeaderBlock(const char* data, size_t size, const RtspParseLimits& limits, RtspMessage& message,
                          std::string& error, size_t& errorOffset);

}  // namespace rtsp
