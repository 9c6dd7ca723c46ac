/*
 * Treats each packet as a whole frame unit with no bytes to skip, and refuses none; the extension,
 * when it has the expected layout, only updates the stored frame information.
 */
#include "stream/rtp/G711PayloadRules.h"

#include "stream/log/KsLog.h"

G711PayloadRules::G711PayloadRules() { m_info.frameType = 4; }

bool G711PayloadRules::ProcessSpecialHeader(const ReceivedRtpPacket& packet, IRtpFrameTarget&, RtpUnitFlags& flags,
                                            size_t& specialSize) {
    flags.begins = true;
    flags.completes = true;
    specialSize = 0;
    if (!packet.hasExtension) return true;
    if (!packet.HasOwnExtension()) {
        KsDebug("This is other audio RTP packet.\n");
        // A foreign extension leaves the stored values as they were, and the audio is still used.
        return true;
    }
    m_info.frameType = packet.ExtFrameType();
    m_info.rate = packet.ExtWord16();
    m_info.frameNumber = packet.ExtFrameNumber();
    m_info.frameLength = packet.ExtFrameLength();
    m_info.extended = true;
    KsDebug("RTP is extended. frame_num: %u, frame_type: %u, frame_length: %u, fps: %u\n", m_info.frameNumber,
            m_info.frameType, m_info.frameLength, m_info.rate);
    return true;
}
