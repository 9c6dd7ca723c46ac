#include "rtsp/SimpleRtpSource.h"

#include <algorithm>
#include <cstring>

#include "rtsp/RtpPacket.h"

namespace rtsp {

SimpleRtpSource::SimpleRtpSource(UsageEnvironment& env, UdpSocket* rtpSocket, uint8_t rtpPayloadFormat,
                                 unsigned rtpTimestampFrequency, const char* mimeType, bool rawUdp)
    : RtpSource(env, rtpSocket, rtpPayloadFormat, rtpTimestampFrequency, 65536),
      m_mimeType(mimeType ? mimeType : "application/octet-stream"),
      m_rawUdp(rawUdp) {}

SimpleRtpSource::~SimpleRtpSource() { StopReading(); }

void SimpleRtpSource::DoGetNextFrame() { ServeFrameRequest(); }

void SimpleRtpSource::DoStopGettingFrames() { Interface().StopNetworkReading(); }

void SimpleRtpSource::OnRtpPacket(uint8_t* packet, unsigned size) {
    const uint8_t* payload = packet;
    size_t payloadSize = size;
    uint32_t timestamp = 0;
    if (!m_rawUdp) {
        RtpPacketInfo info;
        if (!ParseRtpPacket(packet, size, info) || info.payloadType != RtpPayloadFormat()) return;
        payload += info.headerSize;
        payloadSize = info.payloadSize;
        timestamp = info.timestamp;
    }
    size_t copied = std::min<size_t>(payloadSize, m_maxSize);
    std::memcpy(m_to, payload, copied);
    m_frameSize = static_cast<unsigned>(copied);
    m_numTruncatedBytes = static_cast<unsigned>(payloadSize - copied);
    unsigned rate = RtpTimestampFrequency() ? RtpTimestampFrequency() : 90000;
    m_presentationTime.tv_sec = timestamp / rate;
    m_presentationTime.tv_usec = static_cast<suseconds_t>((uint64_t(timestamp % rate) * 1000000) / rate);
    AfterGetting();  // the sink asks for the next frame from inside; it may also end us
}

}  // namespace rtsp
