#include "common/UrlCredentials.h"

#include <cctype>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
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
