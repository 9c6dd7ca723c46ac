/*
 * Builds the session of one stream from its SDP and keeps the transport, framing option and server
 * address, which its subsessions read back through their reference to it.
 */
#include "stream/session/ZMediaSession.h"

#include "stream/log/KsLog.h"
#include "stream/session/ZMediaSubsession.h"

// The framing option is kept as a pointer, so the value it points to must outlive the session.
ZMediaSession::ZMediaSession(rtsp::UsageEnvironment& env, rtsp::RtspTransport transport, const int32_t* framingOption,
                             std::string serverAddress)
    : rtsp::MediaSession(env),
      m_transport(transport),
      m_framingOption(framingOption),
      m_serverAddress(std::move(serverAddress)) {
    KsTrace("ZMediaSession is creating %p...\r\n", static_cast<void*>(this));
}

ZMediaSession::~ZMediaSession() { KsTrace("ZMediaSession is destroying %p...\r\n", static_cast<void*>(this)); }

std::unique_ptr<ZMediaSession> ZMediaSession::CreateNew(rtsp::UsageEnvironment& env, const std::string& sdp,
                                                        rtsp::RtspTransport transport, const int32_t* framingOption,
                                                        const std::string& serverAddress) {
    auto session = std::make_unique<ZMediaSession>(env, transport, framingOption, serverAddress);
    // The SDP is read after construction is complete, because a virtual call made from the base
    // constructor could not reach CreateNewMediaSubsession. A failure destroys the half-built
    // session and returns null.
    if (!session->InitializeWithSdp(sdp)) return nullptr;
    return session;
}

std::unique_ptr<rtsp::MediaSubsession> ZMediaSession::CreateNewMediaSubsession(const rtsp::SdpMedia& media) {
    return std::make_unique<ZMediaSubsession>(*this, media);
}
