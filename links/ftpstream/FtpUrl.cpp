/*
 * Checks outside texts character by character and builds an FTP URL from them, leaving the
 * caller's `url` untouched when a check fails.
 */
#include "ftpstream/FtpUrl.h"

#include <cstdio>

namespace {
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Names, dotted IPv4 and IPv6 addresses; nothing that could carry a user,
// another port or a path into the URL.
bool IsPlainHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (unsigned char c : host) {
        if (!IsUnreserved(c) && c != ':') return false;
    }
    return true;
}
}  // namespace

bool IsSafeFtpText(const std::string& text) {
    // Read as unsigned, UTF-8 bytes from 0x80 up pass instead of looking like negative control
    // characters.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool BuildFtpUrl(const std::string& host, int port, const std::string& path, std::string& url) {
    if (!IsPlainHost(host) || port < 1 || port > 65535 || !IsSafeFtpText(path)) return false;
    const bool ipv6 = host.find(':') != std::string::npos;
    // A path "/a" ends up as "//a" after the port, which keeps it apart from the login folder's
    // "a".
    url = "ftp://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
    for (unsigned char c : path) {
        if (IsUnreserved(c) || c == '/') {
            url += static_cast<char>(c);
        } else {
            // Three characters and the closing zero: a space becomes %20.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return true;
}
