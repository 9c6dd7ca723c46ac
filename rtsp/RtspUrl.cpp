#include "rtsp/RtspUrl.h"

#include <cctype>

namespace rtsp {

namespace {

constexpr size_t kMaxUrlLength = 4096;

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// A query parameter whose name reads like a password ("password", "passwd", "pwd", "secret"...).
bool NamedLikeAPassword(const std::string& parameter) {
    std::string name = PercentDecode(parameter.substr(0, parameter.find('=')));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"pass", "pwd", "secret"}) {
        if (name.find(word) != std::string::npos) return true;
    }
    return false;
}

// The URL without the parameters named like passwords. Parameters start at the
// first '?' or ';' (cameras take ";password=" in the path as well as in the
// query) and are parted by '&', ';' or '?'. A parameter that goes takes its
// separator with it, which passes to the next parameter kept (so a '?' stays)
// unless that one starts the query. A piece without '=' after a password is the
// rest of that password ("pwd=a;b").
std::string WithoutPasswordParameters(const std::string& url) {
    const size_t first = url.find_first_of("?;");
    if (first == std::string::npos) return url;
    size_t end = url.find('#', first);
    if (end == std::string::npos) end = url.size();
    std::string kept = url.substr(0, first);
    char droppedSeparator = 0;  // of the first parameter dropped since the last one kept
    bool inPassword = false;
    for (size_t start = first; start < end;) {
        size_t next = url.find_first_of("?;&", start + 1);
        if (next == std::string::npos || next > end) next = end;
        const char separator = url[start];
        const std::string parameter = url.substr(start + 1, next - start - 1);
        const bool named = parameter.find('=') != std::string::npos;
        inPassword = NamedLikeAPassword(parameter) || (inPassword && !named);
        if (parameter.empty() || inPassword) {
            if (droppedSeparator == 0) droppedSeparator = separator;
        } else {
            kept += (droppedSeparator != 0 && separator != '?' ? droppedSeparator : separator) + parameter;
            droppedSeparator = 0;
        }
        start = next;
    }
    return kept + url.substr(end);
}

}  // namespace

std::string UrlWithoutCredentials(const std::string& url) {
    // Whatever the URL's shape (a raw '/' in the password, "rtsp:/" with one slash, no
    // scheme at all), everything from the start of the authority up to the last '@' goes:
    // a log may lose a path that holds an '@', but never shows a password.
    size_t authorityStart = 0;
    size_t colon = url.find(':');
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(url[0]))) {
        bool scheme = true;
        for (size_t i = 1; i < colon && scheme; ++i) {
            char c = url[i];
            scheme = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }
        if (scheme) {
            authorityStart = colon + 1;
            while (authorityStart < url.size() && url[authorityStart] == '/') ++authorityStart;
        }
    }
    size_t at = url.rfind('@');
    if (at == std::string::npos || at < authorityStart) return WithoutPasswordParameters(url);
    return WithoutPasswordParameters(url.substr(0, authorityStart) + url.substr(at + 1));
}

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
    size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        std::string credentials = authority.substr(0, at);
        authority = authority.substr(at + 1);
        size_t colon = credentials.find(':');
        out.username = PercentDecode(credentials.substr(0, colon));
        if (colon != std::string::npos) out.password = PercentDecode(credentials.substr(colon + 1));
        out.hasCredentials = true;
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
    out.urlWithoutCredentials = url.substr(0, authorityStart) + authority + url.substr(authorityEnd);
    return true;
}

}  // namespace rtsp
