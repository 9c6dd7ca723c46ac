#pragma once
// H.264 payloads (RFC 6184): single NAL units, fragmentation units and
// aggregation packets. Every NAL unit of a frame is preceded by the start
// code 00 00 00 01, or by its 4-byte big-endian length when the session's
// framing option is not 1.
#include "stream/rtp/RtpPayloadRules.h"

class H264PayloadRules : public RtpPayloadRules {
public:
    // framingOption points at the session's option; it may change between frames.
    explicit H264PayloadRules(const int32_t* framingOption);

    bool ProcessSpecialHeader(const ReceivedRtpPacket& packet, IRtpFrameTarget& target, RtpUnitFlags& flags,
                              size_t& specialSize) override;
    size_t BeginFrameUnit(uint8_t* destination, size_t space) override;
    void EndFrameUnit(uint8_t* endOfData) override;
    size_t CopyPayload(uint8_t* destination, size_t space, const uint8_t* payload, size_t size,
                       size_t& truncated) override;
    void OnFrameReset() override { m_lengthSlot = nullptr; }
    void ReadEndOfStreamExtension(const ReceivedRtpPacket& packet) override;

private:
    bool UsesStartCodes() const { return !m_framingOption || *m_framingOption == 1; }
    void WritePrefix(uint8_t* destination, uint32_t unitLength) const;
    void ReadExtension(const ReceivedRtpPacket& packet);

    const int32_t* m_framingOption;
    uint8_t* m_lengthSlot = nullptr;
    // Bytes in front of each unit of the aggregation packet being copied
    // (after its 16-bit size); 0 when the packet is not an aggregate.
    size_t m_aggregateUnitPrefix = 0;
    bool m_aggregate = false;
};
