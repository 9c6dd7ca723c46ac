#pragma once
// "ZPF-GENERIC" payloads: the maker's frames cut into numbered fragments,
// each with a fragment header (4-byte layout starting with 0xAA, or 8-byte
// layout starting with the little-endian word 0xCCDD). A fragment that does
// not follow the previous one of its frame damages the frame.
#include "stream/rtp/RtpPayloadRules.h"

class GenericPayloadRules : public RtpPayloadRules {
public:
    GenericPayloadRules();
    bool ProcessSpecialHeader(const ReceivedRtpPacket& packet, IRtpFrameTarget& target, RtpUnitFlags& flags,
                              size_t& specialSize) override;
    void ReadEndOfStreamExtension(const ReceivedRtpPacket& packet) override;

private:
    bool ReadExtension(const ReceivedRtpPacket& packet, IRtpFrameTarget& target);
    bool EnsureCapacity(IRtpFrameTarget& target);

    uint32_t m_lastFrameNumber = 0;
    uint32_t m_lastFragmentNumber = 0;
};
