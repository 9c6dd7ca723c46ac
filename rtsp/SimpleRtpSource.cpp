/*
 * Delivers the payload of each accepted RTP packet, or each whole packet in raw mode, as one
 * frame. A request for a frame either starts network reading with ReadPackets as the callback or,
 * if reading is already on, runs ReadPackets at once. The loop there goes on while a frame is
 * wanted, and AfterGetting may ask for the next one from inside it. m_inRead turns such a nested
 * request into another round of the loop instead of a recursion.
 */
#include "rtsp/SimpleRtpSource.h"

#include <algorithm>
#include <cstring>

#include "rtsp/RtpPacket.h"

namespace rtsp {

SimpleRtpSource::SimpleRtpSource(UsageEnvironment& env, UdpSocket* rtpSocket, uint8_t rtpPayloadFormat,
                                 unsigned rtpTimestampFrequency, const char* mimeType, bool rawUdp)
    : RtpSource(env, rtpSocket, rtpPayloadFormat, rtpTimestampFrequency),
      m_mimeType(mimeType ? mimeType : "application/octet-stream"),
      m_rawUdp(rawUdp),
      m_packet(65536) {}

// A ReadPackets call still on the stack holds its own copy of m_alive and learns from it that the
// object is gone.
SimpleRtpSource::~SimpleRtpSource() {
    *m_alive = false;
    Interface().StopNetworkReading();
}

void SimpleRtpSource::DoGetNextFrame() {
    if (m_inRead) return;  // the running read loop serves this request
    if (!Interface().IsReading())
        Interface().StartNetworkReading([this] { ReadPackets(); });
    else
        ReadPackets();
}

void SimpleRtpSource::DoStopGettingFrames() { Interface().StopNetworkReading(); }

void SimpleRtpSource::ReadPackets() {
    if (m_inRead) return;
    auto alive = m_alive;
    m_inRead = true;
    // Only as long as a frame is wanted: the rest waits in the socket or the TCP queue.
    while (IsCurrentlyAwaitingData()) {
        unsigned bytesRead = 0;
        sockaddr_in from{};
        bool incomplete = false;
        if (!Interface().HandleRead(m_packet.data(), static_cast<unsigned>(m_packet.size()), bytesRead, from,
                                    incomplete) ||
            bytesRead == 0) {
            // The request stays open, and a later read callback resumes it.
            break;
        }
        const uint8_t* payload = m_packet.data();
        size_t payloadSize = bytesRead;
        uint32_t timestamp = 0;
        if (!m_rawUdp) {
            RtpPacketInfo info;
            // A malformed packet or one of another payload type is dropped, and the loop tries the
            // next for the same request.
            if (!ParseRtpPacket(m_packet.data(), bytesRead, info) || info.payloadType != RtpPayloadFormat()) continue;
            payload += info.headerSize;
            payloadSize = info.payloadSize;
            timestamp = info.timestamp;
        }
        ++m_packetsReceived;
        // With a payload of 1400 bytes and room for 1000, 1000 are copied and 400 reported as
        // truncated.
        size_t copied = std::min<size_t>(payloadSize, m_maxSize);
        std::memcpy(m_to, payload, copied);
        m_frameSize = static_cast<unsigned>(copied);
        m_numTruncatedBytes = static_cast<unsigned>(payloadSize - copied);
        unsigned rate = RtpTimestampFrequency() ? RtpTimestampFrequency() : 90000;
        m_presentationTime.tv_sec = timestamp / rate;
        // The product needs 64 bits: at rate 90000, timestamp 135000 gives 1 s and 45000 * 1000000
        // / 90000 = 500000 us.
        m_presentationTime.tv_usec = static_cast<suseconds_t>((uint64_t(timestamp % rate) * 1000000) / rate);
        AfterGetting();  // the sink asks for the next frame from inside; it may also end us
        // After destruction no member may be touched, not even m_inRead.
        if (!*alive) return;
    }
    m_inRead = false;
}

}  // namespace rtsp
