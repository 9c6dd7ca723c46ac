#pragma once
// One received RTP packet as the reassembly reads it. The maker's header
// extension (frame type, picture size or rate, frame number, frame length)
// sits at offset 12 and its fields end at offset 28.
#include <cstddef>
#include <cstdint>

struct RtpPacket {
    uint8_t* data = nullptr;
    size_t size = 0;
    size_t headerSize = 0;  // fixed header, CSRC list and header extension
    bool hasExtension = false;
    bool marker = false;
    uint8_t payloadType = 0;
    uint16_t sequenceNumber = 0;
    uint32_t timestamp = 0;

    // Reads the fixed header. False when the packet is too short for it.
    bool Parse(uint8_t* bytes, size_t length);
    bool HasPayload() const { return headerSize < size; }

    uint8_t* Payload() const { return data + headerSize; }
    size_t PayloadSize() const { return size - headerSize; }

    // True when the extension follows the maker's layout (profile byte 0x40
    // to 0x7F) and its fields are all inside the packet.
    bool HasOwnExtension() const;
    uint32_t ExtFrameType() const { return (data[12] >> 2) & 0x0F; }
    uint16_t ExtWord16() const { return ReadBe16(data + 16); }
    uint16_t ExtWord18() const { return ReadBe16(data + 18); }
    uint32_t ExtFrameNumber() const { return ReadBe32(data + 20); }
    uint32_t ExtFrameLength() const { return ReadBe32(data + 24); }

    static uint16_t ReadBe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
    static uint32_t ReadBe32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
    }
    static void WriteBe32(uint8_t* p, uint32_t v) {
        p[0] = static_cast<uint8_t>(v >> 24);
        p[1] = static_cast<uint8_t>(v >> 16);
        p[2] = static_cast<uint8_t>(v >> 8);
        p[3] = static_cast<uint8_t>(v);
    }
};

constexpr size_t kRtpFixedHeaderSize = 12;
constexpr size_t kOwnExtensionEnd = 28;
constexpr uint32_t kFrameTypeEndOfStream = 15;
