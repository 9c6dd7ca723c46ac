#pragma once
// An "rtsp://[user[:password]@]host[:port][/path]" URL taken apart.
#include <cstdint>
#include <string>

namespace rtsp {

struct RtspUrl {
    std::string host;
    uint16_t port = 554;
    std::string username;  // percent-decoded
    std::string password;  // percent-decoded
    bool hasCredentials = false;
    // The URL as sent on the wire: the credentials before the host are left out.
    std::string urlWithoutCredentials;
};

// False (with a reason that never contains the password) when `url` is not a usable RTSP URL.
bool ParseRtspUrl(const std::string& url, RtspUrl& out, std::string& error);

}  // namespace rtsp
