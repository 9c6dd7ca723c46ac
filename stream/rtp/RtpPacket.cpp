/*
 * Measures a packet's headers so that its payload begins at headerSize; a stated length may run
 * past the packet, so ask HasPayload before using Payload or PayloadSize.
 */
#include "stream/rtp/RtpPacket.h"

bool RtpPacket::Parse(uint8_t* bytes, size_t length) {
    data = bytes;
    size = length;
    headerSize = 0;
    if (length < kRtpFixedHeaderSize) return false;
    hasExtension = (bytes[0] & 0x10) != 0;
    marker = (bytes[1] & 0x80) != 0;
    payloadType = bytes[1] & 0x7F;
    sequenceNumber = ReadBe16(bytes + 2);
    timestamp = ReadBe32(bytes + 4);
    size_t header = kRtpFixedHeaderSize + 4u * (bytes[0] & 0x0F);
    if (hasExtension) {
        if (length < header + 4) return false;
        // Two CSRC entries and four extension words give 12 + 8 + 4 + 16 = 40.
        header += 4 + 4u * ReadBe16(bytes + header + 2);
    }
    headerSize = header;
    return true;
}

bool RtpPacket::HasOwnExtension() const {
    return hasExtension && size >= kOwnExtensionEnd && data[12] >= 0x40 && data[12] <= 0x7F;
}
