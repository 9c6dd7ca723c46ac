/*
 * Treats each G.711 RTP packet as one complete audio unit and takes the frame information from the
 * packet's own extension when it has one.
 */
#include "stream/rtp/G711PayloadRules.h"

#include "stream/log/KsLog.h"

G711PayloadRules::G711PayloadRules() { info_.frameType = 4; }

bool G711PayloadRules::ProcessSpecialHeader(const ReceivedRtpPacket& packet, IRtpFrameTarget&, RtpUnitFlags& flags,
                                            size_t& specialSize) {
    // Set before any return, so that packets without the extension open and close their unit too.
    flags.begins = true;
    flags.completes = true;
    specialSize = 0;
    if (!packet.hasExtension) return true;
    if (!packet.HasOwnExtension()) {
        KsDebug("This is other audio RTP packet.\n");
        return true;
    }
    info_.frameType = packet.ExtFrameType();
    info_.rate = packet.ExtWord16();
    info_.frameNumber = packet.ExtFrameNumber();
    info_.frameLength = packet.ExtFrameLength();
    info_.extended = true;
    KsDebug("RTP is extended. frame_num: %u, frame_type: %u, frame_length: %u, fps: %u\n", info_.frameNumber,
            info_.frameType, info_.frameLength, info_.rate);
    return true;
}
