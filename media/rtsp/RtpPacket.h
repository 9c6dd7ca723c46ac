#pragma once
// The fixed RTP header (RFC 3550) of one packet, read with bounds.
#include <cstddef>
#include <cstdint>

namespace rtsp {

struct RtpPacketInfo {
    bool marker = false;
    bool hasExtension = false;
    uint8_t payloadType = 0;
    uint16_t sequenceNumber = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    size_t headerSize = 0;   // fixed header, CSRCs and extension
    size_t payloadSize = 0;  // without padding
};

// False when the packet is shorter than its header says or is not RTP version 2.
bool ParseRtpPacket(const uint8_t* data, size_t size, RtpPacketInfo& info);

}  // namespace rtsp
