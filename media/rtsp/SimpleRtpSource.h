#pragma once
// The source for payloads that have no source of their own: every RTP packet's payload
// is one frame (or, for raw UDP, every datagram). Its presentation time is the RTP
// timestamp in seconds of the stream's clock.
#include <cstdint>
#include <string>

#include "rtsp/RtpSource.h"

namespace rtsp {

class SimpleRtpSource : public RtpSource {
public:
    SimpleRtpSource(UsageEnvironment& env, UdpSocket* rtpSocket, uint8_t rtpPayloadFormat,
                    unsigned rtpTimestampFrequency, const char* mimeType, bool rawUdp = false);
    ~SimpleRtpSource() override;

    const char* MimeType() const override { return m_mimeType.c_str(); }

protected:
    void DoGetNextFrame() override;
    void DoStopGettingFrames() override;

private:
    void OnRtpPacket(uint8_t* packet, unsigned size) override;

    std::string m_mimeType;
    bool m_rawUdp;
};

}  // namespace rtsp
