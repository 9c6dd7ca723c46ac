/*
 * Turns an SDP text into a session with its subsessions, and answers for its play range and
 * request URLs. Construction and InitializeWithSdp are separate steps because the latter calls the
 * virtual CreateNewMediaSubsession, which would not reach a subclass from the base constructor.
 */
#include "rtsp/MediaSession.h"

namespace rtsp {

MediaSession::MediaSession(UsageEnvironment& env) : m_env(env) {}

MediaSession::~MediaSession() {
    // Subsessions go in reverse order of their making.
    while (!m_subsessions.empty()) m_subsessions.pop_back();
}

std::unique_ptr<MediaSession> MediaSession::CreateNew(UsageEnvironment& env, const std::string& sdp) {
    auto session = std::make_unique<MediaSession>(env);
    if (!session->InitializeWithSdp(sdp)) return nullptr;
    return session;
}

bool MediaSession::InitializeWithSdp(const std::string& sdp) {
    std::string error;
    if (!ParseSdp(sdp.data(), sdp.size(), m_description, error)) {
        m_env.SetResultMsg("Bad SDP description: " + error);
        return false;
    }
    // Fails only if every media section was skipped, and reports the first one. With at least one
    // usable section the skipped ones are ignored.
    if (m_description.media.empty() && !m_description.skippedMedia.empty()) {
        m_env.SetResultMsg("Bad SDP description: " + m_description.skippedMedia.front());
        return false;
    }
    for (const SdpMedia& media : m_description.media) {
        std::unique_ptr<MediaSubsession> subsession = CreateNewMediaSubsession(media);
        if (!subsession) {
            m_env.SetResultMsg("Unable to create a subsession for \"" + media.medium + "/" + media.codecName + "\"");
            return false;
        }
        m_subsessions.push_back(std::move(subsession));
    }
    return true;
}

std::unique_ptr<MediaSubsession> MediaSession::CreateNewMediaSubsession(const SdpMedia& media) {
    return std::make_unique<MediaSubsession>(*this, media);
}

double MediaSession::PlayStartTime() const {
    if (m_description.hasRange) return m_description.rangeStart;
    double start = 0;
    // The first subsession's value is taken whatever it is; otherwise the initial 0 would win over
    // starts of 5 and 3, where the answer is 3.
    bool first = true;
    for (const auto& subsession : m_subsessions) {
        double value = subsession->PlayStartTime();
        if (first || value < start) start = value;
        first = false;
    }
    return start;
}

double MediaSession::PlayEndTime() const {
    if (m_description.hasRange) return m_description.rangeEnd;
    double end = 0;
    for (const auto& subsession : m_subsessions) {
        if (subsession->PlayEndTime() > end) end = subsession->PlayEndTime();
    }
    return end;
}

std::string MediaSession::AggregateUrl(const std::string& baseUrl) const {
    return ResolveControlUrl(baseUrl, m_description.controlPath);
}

std::string ResolveControlUrl(const std::string& baseUrl, const std::string& control) {
    // Leaving early on an empty control also makes the front() calls below valid.
    if (control.empty() || control == "*") return baseUrl;
    if (control.size() >= 7 && (control.compare(0, 7, "rtsp://") == 0 || control.compare(0, 7, "RTSP://") == 0)) {
        return control;
    }
    std::string url = baseUrl;
    // Exactly one slash joins the parts: "base" and "track1" gain one, while "base/" and "/track1"
    // lose one. An empty base returns control unchanged.
    if (!url.empty() && url.back() != '/' && control.front() != '/') url += '/';
    if (!url.empty() && url.back() == '/' && control.front() == '/') url.pop_back();
    return url + control;
}

}  // namespace rtsp
