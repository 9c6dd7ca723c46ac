/*
 * Cuts the extension header off a frame so that a frame header and its shortened payload remain.
 * StripExtension takes the cut point from ExtensionLength and never looks at the tag, so the
 * caller must already know that the frame carries an extension.
 */
#include "playctrl/tav/FrameExtension.h"

#include <cstring>

namespace {
constexpr size_t kFrameHeaderBytes = 32;
constexpr size_t kTagBytes = 4;
constexpr size_t kMinimumExtension = 8;  // tag and length word
}  // namespace

StreamKind PayloadTag(const uint8_t* payload, size_t payloadLength) {
    if (payloadLength <= 20) return StreamKind::Unknown;
    if (std::memcmp(payload, "HBMS", kTagBytes) == 0) return StreamKind::Hbms;
    if (std::memcmp(payload, "MSV2", kTagBytes) == 0) return StreamKind::Msv2;
    return StreamKind::Unknown;
}

int32_t ExtensionLength(const uint8_t* payload, size_t payloadLength) {
    if (payloadLength < kMinimumExtension) return -1;
    size_t length = ExtensionWord(payload + kTagBytes) & 0x1FF;
    if (length < kMinimumExtension || length > payloadLength) return -1;
    return int32_t(length);
}

bool StripExtension(const uint8_t* frame, size_t payloadLength, size_t capacity, std::vector<uint8_t>& out) {
    // The capacity is held against the frame as it arrives, not against its smaller stripped size.
    if (payloadLength + kFrameHeaderBytes > capacity) return false;
    const uint8_t* payload = frame + kFrameHeaderBytes;
    int32_t extension = ExtensionLength(payload, payloadLength);
    if (extension < 0) return false;
    // A payload of 100 with an extension of 24 leaves 76; an extension filling the payload leaves
    // 0, a bare frame header.
    size_t rest = payloadLength - size_t(extension);
    out.resize(kFrameHeaderBytes + rest);
    std::memcpy(out.data(), frame, kFrameHeaderBytes);
    uint32_t restLength = uint32_t(rest);
    std::memcpy(out.data() + 28, &restLength, 4);
    std::memcpy(out.data() + kFrameHeaderBytes, payload + extension, rest);
    return true;
}
