#pragma once
// A framed source fed by RTP packets of one subsession. Subclasses read the packets from
// RtpInterface() themselves and build frames.
#include <cstdint>

#include "rtsp/FramedSource.h"
#include "rtsp/RtpInterface.h"

namespace rtsp {

class RtpSource : public FramedSource {
public:
    // `rtpSocket` (may be null for TCP-only use) belongs to the subsession.
    RtpSource(UsageEnvironment& env, UdpSocket* rtpSocket, uint8_t rtpPayloadFormat, unsigned rtpTimestampFrequency)
        : FramedSource(env),
          m_interface(env, rtpSocket),
          m_payloadFormat(rtpPayloadFormat),
          m_timestampFrequency(rtpTimestampFrequency) {
        if (rtpTimestampFrequency) m_interface.SetTimestampFrequency(rtpTimestampFrequency);
    }

    uint8_t RtpPayloadFormat() const { return m_payloadFormat; }
    unsigned RtpTimestampFrequency() const { return m_timestampFrequency; }
    RtpInterface& Interface() { return m_interface; }

    // How long to wait for a missing packet before going on; sources that do not reorder ignore it.
    virtual void SetPacketReorderingThresholdTime(unsigned microseconds) { (void)microseconds; }

private:
    RtpInterface m_interface;
    uint8_t m_payloadFormat;
    unsigned m_timestampFrequency;
};

}  // namespace rtsp
