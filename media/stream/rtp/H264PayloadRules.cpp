/*
 * Maps H.264 RTP payloads to NAL units, each with a 4-byte prefix in the frame buffer. For every
 * packet ProcessSpecialHeader must run first: it classifies the payload and leaves the aggregate
 * state that BeginFrameUnit and CopyPayload read. Single units and fragments get their prefix from
 * BeginFrameUnit, and a length prefix is filled in only by EndFrameUnit, once the size is known.
 * Aggregates skip that route, and CopyPayload writes a prefix for each unit inside.
 */
#include "stream/rtp/H264PayloadRules.h"

#include <cstring>

#include "stream/log/KsLog.h"

namespace {
constexpr uint8_t kStapA = 24;
constexpr uint8_t kStapB = 25;
constexpr uint8_t kMtap16 = 26;
constexpr uint8_t kMtap24 = 27;
constexpr uint8_t kFuA = 28;
constexpr uint8_t kFuB = 29;

// Walks the units of an aggregate: each is a 16-bit size, then `prefix`
// bytes of its own (decoding order and time offsets) and the NAL unit.
template <typename Visit>
bool ForEachAggregatedUnit(const uint8_t* data, size_t size, size_t prefix, Visit visit) {
    size_t units = 0;
    size_t pos = 0;
    // With prefix 0, the bytes 00 02 65 88 00 01 41 give units of 2 and 1 bytes. pos cannot pass
    // size, so the subtraction does not wrap; a single leftover byte ends the walk and is ignored.
    while (size - pos >= 2) {
        size_t unitSize = ReadBe16(data + pos);
        pos += 2;
        // The 16-bit size includes the prefix, so it must exceed it to leave at least one NAL
        // byte.
        if (unitSize <= prefix || unitSize > size - pos) return false;
        if (!visit(data + pos + prefix, unitSize - prefix)) return true;
        pos += unitSize;
        ++units;
    }
    return units > 0;
}
}  // namespace

H264PayloadRules::H264PayloadRules(const int32_t* framingOption) : m_framingOption(framingOption) {
    m_info.frameType = 1;
}

bool H264PayloadRules::ProcessSpecialHeader(const ReceivedRtpPacket& packet, IRtpFrameTarget&, RtpUnitFlags& flags,
                                            size_t& specialSize) {
    uint8_t* payload = packet.Payload();
    const size_t size = packet.PayloadSize();
    // Needs a non-empty payload; HandlePacket drops packets without one before calling.
    const uint8_t nalType = payload[0] & 0x1F;
    // Cleared for each packet, or a unit following an aggregate would be copied as one.
    m_aggregate = false;
    switch (nalType) {
    case kFuA:
    case kFuB: {
        if (size < 2) {
            KsDebug("packet size(%zu) is smaller than expected H264 header size.\r\n", size);
            return false;
        }
        const uint8_t fuHeader = payload[1];
        flags.completes = (fuHeader & 0x40) != 0;
        if (!(fuHeader & 0x80)) {
            // A later fragment drops both the indicator and the fragment header, so its data
            // continues the open unit directly.
            flags.begins = false;
            specialSize = 2;
        } else {
            // The fragment's first byte becomes the reconstructed NAL header.
            payload[1] = static_cast<uint8_t>((payload[0] & 0xE0) | (fuHeader & 0x1F));
            flags.begins = true;
            // Only the indicator is skipped, as the rebuilt header is now part of the data: 7C 85
            // becomes 0x60 | 0x05 = 0x65 in the second byte.
            specialSize = 1;
        }
        break;
    }
    case kStapA:
    case kStapB:
    case kMtap16:
    case kMtap24: {
        // Aggregates are split into their NAL units, each with its own prefix.
        specialSize = nalType == kStapA ? 1 : 3;
        // Offset bytes per unit: one for the decoding order plus two or three for the time.
        m_aggregateUnitPrefix = nalType == kMtap16 ? 3 : nalType == kMtap24 ? 4 : 0;
        // The whole aggregate is walked before anything is copied, so a malformed one is refused
        // entirely and CopyPayload can ignore the walk's result. The size test comes first to keep
        // the subtraction from wrapping.
        if (size <= specialSize ||
            !ForEachAggregatedUnit(payload + specialSize, size - specialSize, m_aggregateUnitPrefix,
                                   [](const uint8_t*, size_t) { return true; })) {
            KsDebug("Malformed H264 aggregation packet, size(%zu), type %d.\r\n", size, nalType);
            return false;
        }
        m_aggregate = true;
        flags.begins = true;
        flags.completes = true;
        break;
    }
    default:
        flags.begins = true;
        flags.completes = true;
        specialSize = 0;
        break;
    }
    // Reached only by accepted payloads, so a refused packet does not alter the picture
    // information.
    if (packet.hasExtension) ReadExtension(packet);
    return true;
}

void H264PayloadRules::ReadExtension(const ReceivedRtpPacket& packet) {
    // Saved before the layout check, so after a foreign extension the previous and current sizes
    // are equal.
    m_info.previousWidth = m_info.width;
    m_info.previousHeight = m_info.height;
    if (!packet.HasOwnExtension()) {
        KsDebug("This is other video RTP packet.\n");
        return;
    }
    m_info.frameType = packet.ExtFrameType();
    m_info.width = packet.ExtWord16();
    m_info.height = packet.ExtWord18();
    m_info.frameNumber = packet.ExtFrameNumber();
    m_info.frameLength = packet.ExtFrameLength();
    m_info.extended = true;
    if (m_info.frameType == 15)
        KsDebug(
            "This is private RTP packet, RTP is extended. frame_num: %u frame_type: %u, frame_length: %u, "
            "width: %u, height %u\n",
            m_info.frameNumber, m_info.frameType, m_info.frameLength, m_info.width, m_info.height);
}

void H264PayloadRules::ReadEndOfStreamExtension(const ReceivedRtpPacket& packet) {
    RtpPayloadRules::ReadEndOfStreamExtension(packet);
    // These reads are unchecked; the caller must have confirmed the extension's layout.
    m_info.width = packet.ExtWord16();
    m_info.height = packet.ExtWord18();
}

void H264PayloadRules::WritePrefix(uint8_t* destination, uint32_t unitLength) const {
    if (UsesStartCodes()) {
        static const uint8_t kStartCode[4] = {0, 0, 0, 1};
        memcpy(destination, kStartCode, 4);
    } else {
        WriteBe32(destination, unitLength);
    }
}

size_t H264PayloadRules::BeginFrameUnit(uint8_t* destination, size_t space) {
    m_lengthSlot = nullptr;
    // Returning 0 tells the caller that no prefix bytes were reserved.
    if (m_aggregate || space < 4) return 0;  // aggregates write a prefix per unit
    if (UsesStartCodes()) {
        WritePrefix(destination, 0);
    } else {
        // Points into the frame buffer, so OnFrameReset must clear it when the frame is delivered
        // or dropped.
        m_lengthSlot = destination;  // filled when the unit ends
    }
    return 4;
}

void H264PayloadRules::EndFrameUnit(uint8_t* endOfData) {
    if (UsesStartCodes() || !m_lengthSlot) return;
    // The length excludes the prefix itself: a slot at offset 100 and data ending at 150 store 46.
    if (endOfData >= m_lengthSlot + 4) WriteBe32(m_lengthSlot, static_cast<uint32_t>(endOfData - (m_lengthSlot + 4)));
    // Cleared so that a repeated call for the same unit writes nothing.
    m_lengthSlot = nullptr;
}

size_t H264PayloadRules::CopyPayload(uint8_t* destination, size_t space, const uint8_t* payload, size_t size,
                                     size_t& truncated) {
    if (!m_aggregate) return RtpPayloadRules::CopyPayload(destination, space, payload, size, truncated);
    size_t written = 0;
    size_t dropped = 0;
    ForEachAggregatedUnit(payload, size, m_aggregateUnitPrefix, [&](const uint8_t* unit, size_t unitSize) {
        // Once one unit does not fit, all later ones are dropped too, so no unit is missing from
        // the middle. With 20 bytes of space and units of 10, 8 and 2, the first takes 14; the
        // second needs 12 of the remaining 6, and the third is dropped although it would fit.
        if (dropped > 0 || space - written < 4 + unitSize) {
            dropped += unitSize;
            return true;
        }
        WritePrefix(destination + written, static_cast<uint32_t>(unitSize));
        memcpy(destination + written + 4, unit, unitSize);
        written += 4 + unitSize;
        return true;
    });
    // Counts NAL bytes without prefixes, 10 in that example; HandlePacket either gives up the
    // frame or adds this to its truncated total.
    truncated = dropped;
    return written;
}
