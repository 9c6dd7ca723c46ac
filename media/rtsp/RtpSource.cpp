/*
 * Pulls RTP packets from the interface into one reused buffer and hands each to OnRtpPacket for as
 * long as the consumer waits for a frame; ServeFrameRequest starts or resumes the loop in
 * ReadPackets, and m_inRead keeps a request made inside OnRtpPacket from nesting a second loop.
 */
#include "rtsp/RtpSource.h"

namespace rtsp {

RtpSource::RtpSource(UsageEnvironment& env, UdpSocket* rtpSocket, uint8_t rtpPayloadFormat,
                     unsigned rtpTimestampFrequency, size_t packetBufferSize)
    : FramedSource(env),
      m_interface(env, rtpSocket),
      m_payloadFormat(rtpPayloadFormat),
      m_timestampFrequency(rtpTimestampFrequency),
      m_packet(packetBufferSize) {
    if (rtpTimestampFrequency) m_interface.SetTimestampFrequency(rtpTimestampFrequency);
}

void RtpSource::ServeFrameRequest() {
    if (m_inRead) return;  // the running read loop serves this request
    if (!m_interface.IsReading())
        m_interface.StartNetworkReading([this] { ReadPackets(); });
    else
        ReadPackets();
}

void RtpSource::StopReading() {
    *m_alive = false;
    m_interface.StopNetworkReading();
}

void RtpSource::ReadPackets() {
    if (m_inRead) return;
    // The copy keeps the flag readable after the source itself is destroyed inside OnRtpPacket.
    auto alive = m_alive;
    m_inRead = true;
    // Only as long as a frame is wanted: the rest waits in the socket or the TCP queue.
    while (IsCurrentlyAwaitingData()) {
        unsigned bytesRead = 0;
        sockaddr_in from{};
        bool incomplete = false;
        if (!m_interface.HandleRead(m_packet.data(), static_cast<unsigned>(m_packet.size()), bytesRead, from,
                                    incomplete)) {
            OnReadFailed();
            break;
        }
        if (bytesRead == 0) break;
        OnRtpPacket(m_packet.data(), bytesRead);
        // Returns without resetting m_inRead, because that member may no longer exist.
        if (!*alive) return;
    }
    m_inRead = false;
}

}  // namespace rtsp
