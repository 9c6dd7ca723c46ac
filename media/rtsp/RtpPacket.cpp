/*
 * Decodes one RTP packet front to back, testing each length taken from the data against size
 * before reading behind it; a false return may leave info partly filled.
 */
#include "rtsp/RtpPacket.h"

namespace rtsp {

bool ParseRtpPacket(const uint8_t* data, size_t size, RtpPacketInfo& info) {
    info = RtpPacketInfo{};
    if (size < 12 || (data[0] >> 6) != 2) return false;
    size_t csrcCount = data[0] & 0x0F;
    info.hasExtension = (data[0] & 0x10) != 0;
    bool padding = (data[0] & 0x20) != 0;
    info.marker = (data[1] & 0x80) != 0;
    info.payloadType = data[1] & 0x7F;
    info.sequenceNumber = static_cast<uint16_t>((data[2] << 8) | data[3]);
    info.timestamp = (static_cast<uint32_t>(data[4]) << 24) | (static_cast<uint32_t>(data[5]) << 16) |
                     (static_cast<uint32_t>(data[6]) << 8) | data[7];
    info.ssrc = (static_cast<uint32_t>(data[8]) << 24) | (static_cast<uint32_t>(data[9]) << 16) |
                (static_cast<uint32_t>(data[10]) << 8) | data[11];
    // Two CSRCs give 12 + 8 = 20; an extension whose length field is 3 then adds 4 + 12, so the
    // payload starts at byte 36.
    size_t header = 12 + 4 * csrcCount;
    if (header > size) return false;
    if (info.hasExtension) {
        if (header + 4 > size) return false;
        size_t words = (static_cast<size_t>(data[header + 2]) << 8) | data[header + 3];
        header += 4 + 4 * words;
        if (header > size) return false;
    }
    size_t payload = size - header;
    if (padding) {
        size_t pad = data[size - 1];
        // The last byte counts itself as padding, so 0 is invalid; a count equal to the payload
        // leaves an empty one.
        if (pad == 0 || pad > payload) return false;
        payload -= pad;
    }
    info.headerSize = header;
    info.payloadSize = payload;
    return true;
}

}  // namespace rtsp
