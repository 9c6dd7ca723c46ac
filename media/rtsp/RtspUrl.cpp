#include "rtsp/RtspUrl.h"

#include <cctype>

#include "common/UrlCredentials.h"

namespace rtsp {

namespace {

constexpr size_t kMaxUrlLength = 4096;

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool ParseRtspUrl(const std::string& url, RtspUrl& out, std::string& error) {
    out = RtspUrl{};
    if (url.size() > kMaxUrlLength) {
        error = "URL longer than " + std::to_string(kMaxUrlLength) + " characters";
        return false;
    }
    if (!StartsWithNoCase(url, "rtsp://")) {
        error = "URL does not begin with rtsp://";
        return false;
    }
    for (char c : url) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
            error = "URL contains a space or a control character";
            return false;
        }
    }
    size_t authorityStart = 7;
    size_t authorityEnd = url.find('/', authorityStart);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // The last '@' separates, so a raw one in the password is kept: "u:p@q@cam" gives password
    // "p@q" and host "cam".
    size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        std::string credentials = authority.substr(0, at);
        authority = authority.substr(at + 1);
        size_t colon = credentials.find(':');
        out.username = PercentDecode(credentials.substr(0, colon));
        if (colon != std::string::npos) out.password = PercentDecode(credentials.substr(colon + 1));
        out.hasCredentials = true;
        // Checked again after decoding, since an escape such as %0D or %22 passes the scan of the
        // raw URL.
        for (const std::string* part : {&out.username, &out.password}) {
            for (char c : *part) {
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '"') {
                    error = "URL credentials contain a control character or a quote";
                    return false;
                }
            }
        }
    }
    size_t colon = authority.rfind(':');
    std::string host = authority;
    if (colon != std::string::npos) {
        host = authority.substr(0, colon);
        std::string portText = authority.substr(colon + 1);
        if (portText.empty() || portText.size() > 5) {
            error = "URL has a bad port number";
            return false;
        }
        unsigned port = 0;
        for (char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                error = "URL has a bad port number";
                return false;
            }
            port = port * 10 + static_cast<unsigned>(c - '0');
        }
        // Five digits can reach 99999, so the range needs its own check before the cast to 16
        // bits. Without a colon the default of 554 stays.
        if (port == 0 || port > 65535) {
            error = "URL has a bad port number";
            return false;
        }
        out.port = static_cast<uint16_t>(port);
    }
    if (host.empty()) {
        error = "URL has no host";
        return false;
    }
    out.host = host;
    // `authority` has lost its credentials by now but still carries an explicit port.
    out.urlWithoutCredentials = url.substr(0, authorityStart) + authority + url.substr(authorityEnd);
    return true;
}

}  // namespace rtsp
