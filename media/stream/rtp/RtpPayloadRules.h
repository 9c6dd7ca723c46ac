#pragma once
// What differs between the payload formats in the reassembly: the payload
// header, what goes in front of each unit, how the payload is copied, and
// the frame information of the maker's header extension.
#include <cstddef>
#include <cstdint>

#include "stream/rtp/ReceivedRtpPacket.h"
#include "stream/rtp/RtpFrameTarget.h"

struct RtpUnitFlags {
    bool begins = true;
    bool completes = true;
};

class RtpPayloadRules {
public:
    virtual ~RtpPayloadRules() = default;

    // Reads the payload header and the header extension of a packet. Sets the
    // unit flags and the size of the payload header to skip. False when the
    // packet must be discarded.
    virtual bool ProcessSpecialHeader(const ReceivedRtpPacket& packet, IRtpFrameTarget& target, RtpUnitFlags& flags,
                                      size_t& specialSize) = 0;
    // Writes what goes in front of a unit; returns the bytes written.
    virtual size_t BeginFrameUnit(uint8_t* destination, size_t space);
    // The open unit ends at endOfData.
    virtual void EndFrameUnit(uint8_t* endOfData);
    // Copies a payload; returns the bytes written and sets the bytes that did not fit.
    virtual size_t CopyPayload(uint8_t* destination, size_t space, const uint8_t* payload, size_t size,
                               size_t& truncated);
    // The frame being built was delivered or dropped.
    virtual void OnFrameReset() {}
    // Reads the extension of an end-of-stream packet.
    virtual void ReadEndOfStreamExtension(const ReceivedRtpPacket& packet);

    RtpFrameInfo& Info() { return m_info; }
    const RtpFrameInfo& Info() const { return m_info; }

protected:
    RtpFrameInfo m_info;
};
