#pragma once
// G.711 payloads: every packet is one frame unit. The maker's extension
// carries frames per second, frame number and frame length.
#include "stream/rtp/RtpPayloadRules.h"

class G711PayloadRules : public RtpPayloadRules {
public:
    G711PayloadRules();
    bool ProcessSpecialHeader(const ReceivedRtpPacket& packet, IRtpFrameTarget& target, RtpUnitFlags& flags,
                              size_t& specialSize) override;
};
