#pragma once
// A media session built from an SDP description, with one subsession per m= line.
// Subclasses make their own subsessions through CreateNewMediaSubsession.
#include <memory>
#include <string>
#include <vector>

#include "rtsp/MediaSubsession.h"
#include "rtsp/SdpParser.h"
#include "rtsp/UsageEnvironment.h"

namespace rtsp {

class MediaSession {
public:
    explicit MediaSession(UsageEnvironment& env);
    virtual ~MediaSession();
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;

    // A plain media session from `sdp`; null (with the environment's result message) on bad SDP.
    static std::unique_ptr<MediaSession> CreateNew(UsageEnvironment& env, const std::string& sdp);

    // Reads the SDP and makes the subsessions; false (with the result message) on bad SDP.
    bool InitializeWithSdp(const std::string& sdp);

    UsageEnvironment& Env() { return m_env; }
    const SdpDescription& Description() const { return m_description; }
    const std::string& ConnectionAddress() const { return m_description.connectionAddress; }
    // a=range of the session, else the widest range of its subsessions; 0 when none.
    double PlayStartTime() const;
    double PlayEndTime() const;

    bool HasSubsessions() const { return !m_subsessions.empty(); }
    const std::vector<std::unique_ptr<MediaSubsession>>& Subsessions() const { return m_subsessions; }

    // The URL that requests for the whole presentation go to.
    std::string AggregateUrl(const std::string& baseUrl) const;

protected:
    // Makes the subsession of one m= section; the default is a plain MediaSubsession.
    virtual std::unique_ptr<MediaSubsession> CreateNewMediaSubsession(const SdpMedia& media);

private:
    UsageEnvironment& m_env;
    SdpDescription m_description;
    std::vector<std::unique_ptr<MediaSubsession>> m_subsessions;
};

// "base/control" unless `control` is absolute ("rtsp://...") or "*" (the base itself).
std::string ResolveControlUrl(const std::string& baseUrl, const std::string& control);

}  // namespace rtsp
