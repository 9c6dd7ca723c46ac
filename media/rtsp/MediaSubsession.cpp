/*
 * Builds and tears down the receiving side of one media section. Initiate opens a port pair, then
 * lets CreateSourceObjects put a source on the RTP socket; if that second step fails, DeInitiate
 * closes the sockets again. The source is given a raw pointer to the socket, so teardown runs
 * against the order of setup: sink, source, sockets.
 */
#include "rtsp/MediaSubsession.h"

#include <vector>

#include "rtsp/MediaSession.h"
#include "rtsp/SimpleRtpSource.h"

namespace rtsp {

namespace {
constexpr int kMaxPortAttempts = 64;
}

MediaSubsession::MediaSubsession(MediaSession& parent, const SdpMedia& media) : m_parent(parent), m_media(media) {}

MediaSubsession::~MediaSubsession() { DeInitiate(); }

UsageEnvironment& MediaSubsession::Env() { return m_parent.Env(); }

std::string MediaSubsession::FmtpParameter(const char* name) const {
    const std::string* value = m_media.Fmtp(name);
    return value ? *value : std::string();
}

std::string MediaSubsession::ControlUrl(const std::string& baseUrl) const {
    return ResolveControlUrl(baseUrl, m_media.controlPath);
}

bool MediaSubsession::OpenRtpAndRtcpSockets(uint16_t port) {
    m_rtpSocket.reset();
    m_rtcpSocket.reset();
    m_clientPortNum = 0;
    if (port != 0) {
        // Clearing the lowest bit puts RTP on the even port: 5005 gives 5004 for RTP and 5005 for
        // RTCP.
        uint16_t even = static_cast<uint16_t>(port & ~1u);
        auto rtp = std::make_unique<UdpSocket>(even);
        auto rtcp = std::make_unique<UdpSocket>(static_cast<uint16_t>(even + 1));
        if (!rtp->Valid() || !rtcp->Valid()) {
            Env().SetResultMsg(!rtp->Valid() ? rtp->Error() : rtcp->Error());
            return false;
        }
        m_rtpSocket = std::move(rtp);
        m_rtcpSocket = std::move(rtcp);
        m_clientPortNum = even;
        return true;
    }
    // Sockets on odd ports, or whose neighbour is taken, are held until a pair is found
    // so that the system does not hand out the same port again.
    std::vector<std::unique_ptr<UdpSocket>> setAside;
    // Port 0 lets the system choose. If it gives 40001, that socket is set aside; 40002 is kept
    // when 40003 can be bound too.
    for (int attempt = 0; attempt < kMaxPortAttempts; ++attempt) {
        auto rtp = std::make_unique<UdpSocket>(0);
        if (!rtp->Valid()) {
            Env().SetResultMsg("MediaSubsession::Initiate(): unable to create RTP and RTCP sockets: " + rtp->Error());
            return false;
        }
        if (rtp->Port() & 1) {
            setAside.push_back(std::move(rtp));
            continue;
        }
        // An even port is at most 65534, so adding 1 cannot wrap.
        auto rtcp = std::make_unique<UdpSocket>(static_cast<uint16_t>(rtp->Port() + 1));
        if (!rtcp->Valid()) {
            setAside.push_back(std::move(rtp));
            continue;
        }
        m_clientPortNum = rtp->Port();
        m_rtpSocket = std::move(rtp);
        m_rtcpSocket = std::move(rtcp);
        return true;
    }
    Env().SetResultMsg("MediaSubsession::Initiate(): unable to create RTP and RTCP sockets");
    return false;
}

bool MediaSubsession::Initiate(int useSpecialRtpOffset) {
    // A repeated call keeps the source and sockets it finds and reports success.
    if (m_readSource) return true;
    if (m_media.codecName.empty()) {
        Env().SetResultMsg("Codec is unspecified");
        return false;
    }
    if (!OpenRtpAndRtcpSockets(m_media.port)) return false;
    bool created = CreateSourceObjects(useSpecialRtpOffset);
    // An override may answer true and still leave m_readSource empty; that counts as a failure
    // too.
    if (!created || !m_readSource) {
        if (created) Env().SetResultMsg("Failed to create read source");  // else the factory said why
        DeInitiate();
        return false;
    }
    return true;
}

bool MediaSubsession::CreateSourceObjects(int useSpecialRtpOffset) {
    (void)useSpecialRtpOffset;
    std::string mime = m_media.medium + "/" + m_media.codecName;
    bool raw = m_media.protocol == "UDP";
    auto source = std::make_unique<SimpleRtpSource>(Env(), m_rtpSocket.get(), m_media.payloadFormat,
                                                    m_media.timestampFrequency, mime.c_str(), raw);
    // Taken before ownership moves into m_readSource. It does not own the source, so DeInitiate
    // clears it along with that member.
    m_rtpSource = source.get();
    m_readSource = std::move(source);
    return true;
}

void MediaSubsession::SetSink(std::unique_ptr<MediaSink> sink) {
    CloseSink();
    m_sink = std::move(sink);
}

void MediaSubsession::CloseSink() {
    if (!m_sink) return;
    // With the sink moved out first, Sink() already answers null while StopPlaying runs, and a
    // nested CloseSink returns at once.
    std::unique_ptr<MediaSink> sink = std::move(m_sink);
    sink->StopPlaying();
    sink.reset();
}

void MediaSubsession::DeInitiate() {
    CloseSink();
    m_rtpSource = nullptr;
    m_readSource.reset();
    m_rtpSocket.reset();
    m_rtcpSocket.reset();
    m_clientPortNum = 0;
}

}  // namespace rtsp
