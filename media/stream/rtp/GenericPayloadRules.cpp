/*
 * Turns the fragment header in front of each payload into begin and complete flags and a count of
 * bytes to skip. An extension is read first, because its frame length may require a larger target
 * buffer; the fragment header is then checked against the last accepted fragment. That state spans
 * packets, so they must arrive here in order, and a false result makes the caller discard the
 * packet.
 */
#include "stream/rtp/GenericPayloadRules.h"

#include "stream/log/KsLog.h"
#include "stream/rtp/RtpFrameTarget.h"

namespace {
// Low byte first: the bytes DD CC give 0xCCDD.
uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

GenericPayloadRules::GenericPayloadRules() { m_info.frameType = 5; }

bool GenericPayloadRules::EnsureCapacity(IRtpFrameTarget& target) {
    const size_t capacity = target.PayloadCapacity();
    if (m_info.frameLength <= capacity) return true;
    // Growing here is early enough because HandlePacket asks for the payload area and capacity
    // only after ProcessSpecialHeader returns.
    if (!target.GrowPayload(m_info.frameLength)) {
        KsError("Failed to Realloc Frame Buffer, fMaxSize:%zu Realloc Buffer:%u\n", capacity, m_info.frameLength);
        return false;
    }
    KsDebug("fRameLength:%u Is Big Than fMaxSize:%zu Notity Sink Realloc\n", m_info.frameLength, capacity);
    return true;
}

bool GenericPayloadRules::ReadExtension(const ReceivedRtpPacket& packet, IRtpFrameTarget& target) {
    if (!packet.HasOwnExtension()) {
        KsDebug("This is other video RTP packet.\n");
        // A foreign extension is no failure: the fragment header in the payload is still parsed.
        return true;
    }
    m_info.frameType = packet.ExtFrameType();
    // The word at offset 16 has two meanings: the width for frame type 5, otherwise the rate, in
    // which case width and height keep their earlier values.
    if (m_info.frameType == 5) {
        m_info.width = packet.ExtWord16();
        m_info.height = packet.ExtWord18();
    } else {
        m_info.rate = packet.ExtWord16();
    }
    m_info.frameNumber = packet.ExtFrameNumber();
    m_info.frameLength = packet.ExtFrameLength();
    m_info.extended = true;
    if (!EnsureCapacity(target)) return false;
    if (m_info.frameType == 5)
        KsDebug(
            "This is private RTP packet, RTP is extended. frame_type: %u, frame_length: %u, width: %u, "
            "height %u\n",
            m_info.frameType, m_info.frameLength, m_info.width, m_info.height);
    else
        KsDebug("This is private Ext Media RTP packet, RTP is extended. fExtMeidaFmt: %u, frame_length: %u\n",
                m_info.rate, m_info.frameLength);
    return true;
}

bool GenericPayloadRules::ProcessSpecialHeader(const ReceivedRtpPacket& packet, IRtpFrameTarget& target,
                                               RtpUnitFlags& flags, size_t& specialSize) {
    flags.begins = true;
    flags.completes = true;
    specialSize = 0;
    if (packet.hasExtension && !ReadExtension(packet, target)) return false;

    const uint8_t* payload = packet.Payload();
    const size_t size = packet.PayloadSize();
    uint32_t frameNumber = 0;
    uint32_t fragmentCount = 0;
    uint32_t fragmentNumber = 0;
    // Set for packets without an extension as well, and before the fragment header is checked.
    m_info.extended = true;
    // For example AA 07 03 02 is fragment 2 of 3 of frame 7, with data from byte 4.
    if (size >= 4 && payload[0] == 0xAA) {
        frameNumber = payload[1];
        fragmentCount = payload[2];
        fragmentNumber = payload[3];
        specialSize = 4;
    } else if (size >= 8 && ReadLe16(payload) == 0xCCDD) {
        frameNumber = ReadLe16(payload + 2);
        fragmentCount = ReadLe16(payload + 4);
        fragmentNumber = ReadLe16(payload + 6);
        specialSize = 8;
    } else {
        KsDebug("This generic frame's magic is not right, either magic:0x%x(0xAA) or magic2:0x%x(0xCCDD)\n",
                size >= 1 ? payload[0] : 0, size >= 2 ? ReadLe16(payload) : 0);
        return false;
    }

    // Both values are zero only before a fragment has been accepted, since accepted frames start
    // at fragment 1. The test lets a first frame numbered 0 count as new.
    const bool firstEver = m_lastFrameNumber == 0 && m_lastFragmentNumber == 0;
    if (frameNumber == m_lastFrameNumber && !firstEver) {
        // After fragment 2 of frame 7 only fragment 3 will do; a refused one leaves the remembered
        // numbers unchanged.
        if (fragmentNumber != m_lastFragmentNumber + 1) {
            KsDebug("(Generic) el->frame_no: %u, Lost frag %u, el->frag_no: %u, last->frag_no: %u.\n", frameNumber,
                    m_lastFragmentNumber + 1, fragmentNumber, m_lastFragmentNumber);
            return false;
        }
    } else {
        m_info.frameNumber = frameNumber;
        // A frame whose head is missing is refused here. m_lastFrameNumber is not advanced, so its
        // later fragments come back to this test and are refused too.
        if (fragmentNumber != 1) return false;
        m_lastFrameNumber = frameNumber;
    }
    m_lastFragmentNumber = fragmentNumber;
    // With a count of 3, fragment 1 only begins, 2 does neither and 3 only completes; a count of 1
    // keeps both flags.
    if (fragmentNumber > 1) flags.begins = false;
    if (fragmentNumber < fragmentCount) flags.completes = false;
    return true;
}

void GenericPayloadRules::ReadEndOfStreamExtension(const ReceivedRtpPacket& packet) {
    RtpPayloadRules::ReadEndOfStreamExtension(packet);
    // The extension readers do not check bounds; HandlePacket calls this only after
    // HasOwnExtension has held.
    m_info.width = packet.ExtWord16();
    m_info.height = packet.ExtWord18();
}
