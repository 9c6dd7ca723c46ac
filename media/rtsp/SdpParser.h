#pragma once
// The parts of a session description (RFC 4566) that an RTSP client needs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rtsp {

using SdpAttributes = std::vector<std::pair<std::string, std::string>>;  // a=name[:value], in order

struct SdpMedia {
    std::string medium;         // "video", "audio", ...
    uint16_t port = 0;          // the m= port; 0 when none was given
    std::string protocol;       // "RTP" for RTP/AVP profiles, "UDP" for raw UDP
    std::string transport;      // the m= transport text, e.g. "RTP/AVP"
    uint8_t payloadFormat = 0;  // the first format of the m= line
    std::string codecName;      // upper case, from a=rtpmap or the static payload table
    unsigned timestampFrequency = 0;
    unsigned numChannels = 1;
    std::string controlPath;        // a=control
    std::string connectionAddress;  // c= of the media, else of the session
    bool hasRange = false;
    double rangeStart = 0;
    double rangeEnd = 0;
    SdpAttributes fmtp;        // a=fmtp parameters: names in lower case, values as given
    SdpAttributes attributes;  // every a= line of the media

    // The value of an a=fmtp parameter (name in any case), or null.
    const std::string* Fmtp(const char* name) const;
};

struct SdpDescription {
    std::string sessionName;        // s=
    std::string connectionAddress;  // c= of the session
    std::string controlPath;        // a=control of the session
    bool hasRange = false;
    double rangeStart = 0;  // a=range:npt=start-end
    double rangeEnd = 0;    // 0 when open-ended
    SdpAttributes attributes;
    std::vector<SdpMedia> media;
    // Media left out because one of their lines was malformed: why, and where.
    std::vector<std::string> skippedMedia;
};

struct SdpLimits {
    size_t maxBytes = 65536;
    size_t maxLineBytes = 8192;
    size_t maxMedia = 32;
    size_t maxAttributes = 128;  // per session and per media
};

// False with a reason (and the byte offset of the line at fault) on oversized input.
// White space at the end of a line is ignored. A medium with a malformed line is left out
// (noted in skippedMedia) and the others are kept.
bool ParseSdp(const char* text, size_t size, SdpDescription& out, std::string& error,
              const SdpLimits& limits = SdpLimits());

}  // namespace rtsp
