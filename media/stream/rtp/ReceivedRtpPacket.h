#pragma once
// One received RTP packet as the reassembly reads it. The header is read by
// the RTSP core (version, CSRCs, extension and padding checked); this adds the
// maker's header extension (frame type, picture size or rate, frame number,
// frame length), which sits at offset 12 with its fields ending at offset 28.
#include <cstddef>
#include <cstdint>

#include "rtsp/RtpPacket.h"
#include "stream/rtp/ByteOrder.h"

constexpr size_t kOwnExtensionEnd = 28;
constexpr uint32_t kFrameTypeEndOfStream = 15;

struct ReceivedRtpPacket : rtsp::RtpPacketInfo {
    uint8_t* data = nullptr;
    size_t size = 0;

    // False when the bytes are not an RTP packet whose header fits inside them.
    bool Parse(uint8_t* bytes, size_t length) {
        data = bytes;
        size = length;
        return rtsp::ParseRtpPacket(bytes, length, *this);
    }
    bool HasPayload() const { return payloadSize > 0; }
    uint8_t* Payload() const { return data + headerSize; }
    size_t PayloadSize() const { return payloadSize; }

    // True when the extension follows the maker's layout (profile byte 0x40
    // to 0x7F) and its fields are all inside the packet.
    bool HasOwnExtension() const {
        return hasExtension && size >= kOwnExtensionEnd && data[12] >= 0x40 && data[12] <= 0x7F;
    }
    uint32_t ExtFrameType() const { return (data[12] >> 2) & 0x0F; }
    uint16_t ExtWord16() const { return ReadBe16(data + 16); }
    uint16_t ExtWord18() const { return ReadBe16(data + 18); }
    uint32_t ExtFrameNumber() const { return ReadBe32(data + 20); }
    uint32_t ExtFrameLength() const { return ReadBe32(data + 24); }
};
