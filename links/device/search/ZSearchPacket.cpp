/*
 * Converts search packets between their datagram bytes and C++ structures. Integers are assembled
 * byte by byte and placed by the offsets of ZSearchPacket, so the format depends neither on the
 * host's byte order nor on the alignment of the buffer. Parsing checks the sizes before it fills
 * anything and reports how far to advance, which lets a caller walk through several packets in one
 * buffer. Both directions are stateless.
 */
#include "device/search/ZSearchPacket.h"

#include <cstring>

#include "common/StringUtil.h"

namespace {
int32_t ReadInt32(const uint8_t* bytes) {
    // Each byte is widened to unsigned before the shift; as a promoted int, a top byte of 128 or
    // more would be shifted into the sign bit. Bytes 98 00 00 00 (hex) give 152.
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(value);
}

void WriteInt32(uint8_t* bytes, int32_t signedValue) {
    const auto value = static_cast<uint32_t>(signedValue);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::string ReadText(const uint8_t* bytes) { return TextFromField(reinterpret_cast<const char*>(bytes), 32); }
}  // namespace

// Unless the result is kPacket, `packet` is left unchanged and `consumed` is 0.
SearchParse ParseSearchPacket(const uint8_t* data, size_t size, SearchPacket& packet, size_t& consumed) {
    consumed = 0;
    if (data == nullptr || size < static_cast<size_t>(kSearchHeaderSize)) return SearchParse::kNeedMore;
    const int32_t length = ReadInt32(data + offsetof(ZSearchPacket, length));
    if (length > kMaxSearchPayload) return SearchParse::kMalformed;
    const size_t payload = length > 0 ? static_cast<size_t>(length) : 0;
    // Subtracting is safe from wrapping since size is at least 152 here. With 200 bytes, a length
    // of 48 fits exactly and 49 gives kNeedMore.
    if (size - kSearchHeaderSize < payload) return SearchParse::kNeedMore;

    packet.source = ReadText(data + offsetof(ZSearchPacket, source));
    packet.destination = ReadText(data + offsetof(ZSearchPacket, destination));
    packet.msgId = ReadInt32(data + offsetof(ZSearchPacket, msgId));
    packet.regno = ReadInt32(data + offsetof(ZSearchPacket, regno));
    packet.args = ReadInt32(data + offsetof(ZSearchPacket, args));
    packet.port = ReadInt32(data + offsetof(ZSearchPacket, port));
    packet.err = ReadInt32(data + offsetof(ZSearchPacket, err));
    packet.text1 = ReadText(data + offsetof(ZSearchPacket, text1));
    packet.text2 = ReadText(data + offsetof(ZSearchPacket, text2));
    packet.length = length;
    // Points into the caller's buffer, so that buffer must outlive any use of the payload.
    packet.payload = payload > 0 ? data + kSearchHeaderSize : nullptr;
    consumed = kSearchHeaderSize + payload;
    return SearchParse::kPacket;
}

std::vector<uint8_t> EncodeSearchPacket(ZSearchPacket header, const void* payload, int payloadLength) {
    if (payload == nullptr || payloadLength < 0) payloadLength = 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(kSearchHeaderSize) + static_cast<size_t>(payloadLength), 0);
    uint8_t* out = bytes.data();
    // Reading stops at 32 bytes even if the header's text is unterminated, and copying it back
    // leaves the field terminated.
    auto text = [&](size_t offset, const char* field) {
        CopyTextToField(reinterpret_cast<char*>(out + offset), 32, TextFromField(field, 32).c_str());
    };
    text(offsetof(ZSearchPacket, source), header.source);
    text(offsetof(ZSearchPacket, destination), header.destination);
    WriteInt32(out + offsetof(ZSearchPacket, msgId), header.msgId);
    WriteInt32(out + offsetof(ZSearchPacket, regno), header.regno);
    WriteInt32(out + offsetof(ZSearchPacket, args), header.args);
    WriteInt32(out + offsetof(ZSearchPacket, port), header.port);
    WriteInt32(out + offsetof(ZSearchPacket, err), header.err);
    text(offsetof(ZSearchPacket, text1), header.text1);
    text(offsetof(ZSearchPacket, text2), header.text2);
    // Written from the argument, so a null payload is encoded as length 0 whatever header.length
    // held.
    WriteInt32(out + offsetof(ZSearchPacket, length), payloadLength);
    if (payloadLength > 0) std::memcpy(out + kSearchHeaderSize, payload, static_cast<size_t>(payloadLength));
    return bytes;
}
