#pragma once
// The media session of one stream: its subsessions create kolstream's own RTP
// sources for the payloads it plays, and, for the back-connect transport,
// listen for the server's TCP connection.
#include <memory>
#include <string>

#include "rtsp/MediaSession.h"
#include "rtsp/RtspClient.h"

class ZMediaSession : public rtsp::MediaSession {
public:
    // `framingOption` is the session's H.264 framing option; `serverAddress`
    // (dotted IPv4) is the only peer a back-connect listener accepts.
    static std::unique_ptr<ZMediaSession> CreateNew(rtsp::UsageEnvironment& env, const std::string& sdp,
                                                    rtsp::RtspTransport transport, const int32_t* framingOption,
                                                    const std::string& serverAddress);
    ZMediaSession(rtsp::UsageEnvironment& env, rtsp::RtspTransport transport, const int32_t* framingOption,
                  std::string serverAddress);
    ~ZMediaSession() override;

    rtsp::RtspTransport Transport() const { return m_transport; }
    const int32_t* FramingOption() const { return m_framingOption; }
    const std::string& ServerAddress() const { return m_serverAddress; }

protected:
    std::unique_ptr<rtsp::MediaSubsession> CreateNewMediaSubsession(const rtsp::SdpMedia& media) override;

private:
    rtsp::RtspTransport m_transport;
    const int32_t* m_framingOption;
    std::string m_serverAddress;
};
