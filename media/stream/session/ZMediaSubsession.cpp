/*
 * Sets up one medium of a session: it opens the sockets, picks the RTP source for the codec and,
 * for back-connect, waits for the server to connect. That path binds a TCP listener to the same
 * port number as the RTP socket, creates the source, and then watches the listener on the
 * scheduler. AcceptConnection checks the peer and gives the first suitable connection to the
 * source's interface, which takes over the descriptor.
 */
#include "stream/session/ZMediaSubsession.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "rtsp/NetUtil.h"
#include "stream/log/KsLog.h"
#include "stream/rtp/ZFramedRTPSource.h"
#include "stream/session/ZMediaSession.h"

namespace {
// Port pairs tried for a back-connect subsession before it goes on without a listener.
constexpr int kMaxListenerPortAttempts = 32;
}  // namespace

ZMediaSubsession::ZMediaSubsession(ZMediaSession& parent, const rtsp::SdpMedia& media)
    : rtsp::MediaSubsession(parent, media), m_session(parent) {}

// The listener goes first: its handler captures this object and must not run once teardown has
// begun.
ZMediaSubsession::~ZMediaSubsession() {
    CloseListener();
    DeInitiate();
}

void ZMediaSubsession::CloseListener() {
    if (!m_listener.valid()) return;
    // The handler is removed while the descriptor is still open; after the reset its number could
    // belong to another socket.
    Env().Scheduler().DisableBackgroundHandling(m_listener.get());
    m_listener.reset();
}

bool ZMediaSubsession::CreateSourceObjects(int useSpecialRtpOffset) {
    // Stays null when the base class creates the source, so a non-null value means a
    // ZFramedRTPSource.
    m_frameSource = nullptr;
    const std::string& codec = CodecName();
    // Decided before the codec is looked at: a medium with plain UDP as its protocol goes to the
    // base class even if its codec is H264.
    if (ProtocolName() == "UDP") return rtsp::MediaSubsession::CreateSourceObjects(useSpecialRtpOffset);
    std::unique_ptr<ZFramedRTPSource> source;
    if (codec == "H264") {
        source = ZFramedRTPSource::CreateH264(Env(), m_rtpSocket.get(), RtpPayloadFormat(), RtpTimestampFrequency(),
                                              m_session.FramingOption());
    } else if (codec == "ZPF-GENERIC") {
        source = ZFramedRTPSource::CreateGeneric(Env(), m_rtpSocket.get(), RtpPayloadFormat(), RtpTimestampFrequency());
    } else if (codec == "PCMU" || codec == "PCMA") {
        // The medium and codec names form the MIME type, for example "audio/PCMU".
        source = ZFramedRTPSource::CreateG711(Env(), m_rtpSocket.get(), RtpPayloadFormat(), RtpTimestampFrequency(),
                                              MediumName() + "/" + codec);
    } else {
        return rtsp::MediaSubsession::CreateSourceObjects(useSpecialRtpOffset);
    }
    // Both plain pointers are taken before the move, which leaves source empty. m_readSource
    // becomes the owner, and the other two refer to the same object.
    m_frameSource = source.get();
    m_rtpSource = source.get();
    m_readSource = std::move(source);
    return true;
}

bool ZMediaSubsession::InitiateWithTransport(rtsp::RtspTransport transport) {
    if (transport != rtsp::RtspTransport::BackConnect) return Initiate(-1);
    return InitiateBackConnect();
}

bool ZMediaSubsession::InitiateBackConnect() {
    // A subsession that already has a source is left as it is, so a repeated call opens no second
    // listener.
    if (ReadSource()) return true;
    if (CodecName().empty()) {
        Env().SetResultMsg("Codec is unspecified");
        return false;
    }
    // The server connects to the RTP port over TCP: a free UDP pair whose TCP port another
    // program holds would never see that connection, so such a pair is set aside and
    // another taken (a port the SDP fixed is kept as it is).
    std::vector<std::unique_ptr<rtsp::UdpSocket>> setAside;
    std::string error;
    // Attempts run from 0 to 32, so at most 33 pairs are opened and 32 of them set aside.
    for (int attempt = 0;; ++attempt) {
        if (!OpenRtpAndRtcpSockets(Sdp().port)) {
            KsError("ZMediaSession::initiate(): unable to create RTP and RTCP sockets\n");
            return false;
        }
        // Done after the UDP sockets are open, since the listener needs the port number they
        // received.
        m_listener = rtsp::OpenTcpSocketBoundTo(ClientPortNum(), error);
        if (m_listener.valid() && listen(m_listener.get(), 10) != 0) {
            // The text is kept for the message below, as a failed listen is treated like a failed
            // bind: the listener is dropped and another pair may be tried.
            error = "listen() on the RTP port " + std::to_string(ClientPortNum()) + " failed: " + strerror(errno);
            m_listener.reset();
        }
        if (m_listener.valid() || Sdp().port != 0 || attempt >= kMaxListenerPortAttempts) break;
        // The rejected sockets stay open until this method returns; if they were closed now, the
        // next pass could be given the same ports again.
        setAside.push_back(std::move(m_rtpSocket));
        setAside.push_back(std::move(m_rtcpSocket));
    }
    KsTrace("Create RTP listening RTPSocket(port:%u) %d for codec: %s\n", ClientPortNum(), RtpSocket()->Fd(),
            CodecName().c_str());
    if (!CreateSourceObjects(-1) || !ReadSource()) {
        Env().SetResultMsg("Failed to create read source");
        CloseListener();
        DeInitiate();
        return false;
    }
    // The handler is registered after the source exists, because AcceptConnection needs a source
    // to give the connection to. Without a listener the method logs an error and still returns
    // true.
    if (m_listener.valid()) {
        Env().Scheduler().SetBackgroundHandling(m_listener.get(), rtsp::SOCKET_READABLE | rtsp::SOCKET_EXCEPTION,
                                                [this](int) { AcceptConnection(); });
    } else {
        KsError("Cannot listen on the RTP port %u: %s\n", ClientPortNum(), error.c_str());
    }
    return true;
}

void ZMediaSubsession::AcceptConnection() {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = accept(m_listener.get(), reinterpret_cast<sockaddr*>(&peer), &length);
    // EAGAIN and EWOULDBLOCK mean that no connection is waiting any more, so they are not reported
    // as errors.
    if (fd < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) Env().SetResultErrMsg("accept() failed: ", errno);
        return;
    }
    // Owns the descriptor from here on, so both refusals below close the connection just by
    // returning.
    UniqueFd connection(fd);
    char address[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
    KsTrace("Accept RTP connection from RTSP server from peer %s for %s, socket: %d, rtpChannelId = %d\n", address,
            CodecName().c_str(), fd, rtpChannelId);
    // Only the RTSP server may feed this stream.
    if (m_session.ServerAddress() != address) {
        // The comparison is between texts, so the session's server address must be in dotted form,
        // as inet_ntop writes it; a host name would never match.
        KsWarning("RTP connection from %s refused: the RTSP server is %s.\n", address,
                  m_session.ServerAddress().c_str());
        return;
    }
    // The first accepted connection wins. A later one is closed and does not replace the stream in
    // use.
    if (m_connected || !RtpSourceOf()) {
        KsTrace("RTP connection has established, reject extra connection.\n");
        return;
    }
    rtsp::MakeNonBlocking(fd);
    m_connected = true;
    // Ownership moves to the interface, so connection no longer closes the socket when this method
    // returns. The listener stays open and watched.
    RtpSourceOf()->Interface().SetStreamSocket(std::move(connection), rtpChannelId);
}
