#pragma once
// One m= section of a media session: its SDP values, its RTP and RTCP sockets, its
// source, its sink and what the server answered to its SETUP.
#include <cstdint>
#include <memory>
#include <string>

#include "rtsp/FramedSource.h"
#include "rtsp/MediaSink.h"
#include "rtsp/RtpSource.h"
#include "rtsp/SdpParser.h"
#include "rtsp/UdpSocket.h"

namespace rtsp {

class MediaSession;

class MediaSubsession {
public:
    MediaSubsession(MediaSession& parent, const SdpMedia& media);
    // Closes the sink first (it stops the source), then the source, then the sockets.
    virtual ~MediaSubsession();
    MediaSubsession(const MediaSubsession&) = delete;
    MediaSubsession& operator=(const MediaSubsession&) = delete;

    UsageEnvironment& Env();
    const SdpMedia& Sdp() const { return m_media; }
    const std::string& MediumName() const { return m_media.medium; }
    const std::string& ProtocolName() const { return m_media.protocol; }
    const std::string& CodecName() const { return m_media.codecName; }
    const std::string& ConnectionAddress() const { return m_media.connectionAddress; }
    uint8_t RtpPayloadFormat() const { return m_media.payloadFormat; }
    unsigned RtpTimestampFrequency() const { return m_media.timestampFrequency; }
    double PlayStartTime() const { return m_media.hasRange ? m_media.rangeStart : 0; }
    double PlayEndTime() const { return m_media.hasRange ? m_media.rangeEnd : 0; }
    // An a=fmtp parameter ("" when absent), e.g. FmtpParameter("sprop-parameter-sets").
    std::string FmtpParameter(const char* name) const;

    // Opens the RTP and RTCP sockets on an even/odd port pair (the m= port when the SDP gave
    // one) and creates the source. False with the environment's result message on failure.
    virtual bool Initiate(int useSpecialRtpOffset = -1);
    // Closes sink, source and sockets.
    void DeInitiate();

    uint16_t ClientPortNum() const { return m_clientPortNum; }
    UdpSocket* RtpSocket() const { return m_rtpSocket.get(); }
    UdpSocket* RtcpSocket() const { return m_rtcpSocket.get(); }
    FramedSource* ReadSource() const { return m_readSource.get(); }
    RtpSource* RtpSourceOf() const { return m_rtpSource; }

    MediaSink* Sink() const { return m_sink.get(); }
    void SetSink(std::unique_ptr<MediaSink> sink);
    void CloseSink();

    // From the server's SETUP answer.
    std::string sessionId;
    uint16_t serverPortNum = 0;
    uint8_t rtpChannelId = 0;
    uint8_t rtcpChannelId = 1;

    std::string ControlUrl(const std::string& baseUrl) const;

protected:
    // Creates m_readSource (and m_rtpSource when it is an RTP source) for the codec.
    // The default is a SimpleRtpSource. False when no source can be made.
    virtual bool CreateSourceObjects(int useSpecialRtpOffset);
    // Opens m_rtpSocket and m_rtcpSocket on `port` and `port` + 1 (even), or on a free
    // even/odd pair when `port` is 0; sets m_clientPortNum.
    bool OpenRtpAndRtcpSockets(uint16_t port);

    std::unique_ptr<UdpSocket> m_rtpSocket;
    std::unique_ptr<UdpSocket> m_rtcpSocket;
    uint16_t m_clientPortNum = 0;
    std::unique_ptr<FramedSource> m_readSource;
    RtpSource* m_rtpSource = nullptr;  // m_readSource when it is an RTP source

private:
    MediaSession& m_parent;
    SdpMedia m_media;
    std::unique_ptr<MediaSink> m_sink;
};

}  // namespace rtsp
