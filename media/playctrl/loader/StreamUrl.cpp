#include "playctrl/loader/StreamUrl.h"

#include <cstdlib>

namespace {

// Where the host starts (after "//" and any credentials) and where the host part ends.
bool HostSpan(const std::string& url, size_t* begin, size_t* end) {
    size_t slashes = url.find("//");
    if (slashes == std::string::npos) return false;
    size_t start = slashes + 2;
    size_t stop = url.find('/', start);
    if (stop == std::string::npos) stop = url.size();
    // A password may itself hold '@' or ':', so the host begins after the last '@'.
    size_t at = url.rfind('@', stop == 0 ? 0 : stop - 1);
    if (at != std::string::npos && at >= start) start = at + 1;
    *begin = start;
    *end = stop;
    return true;
}

}  // namespace

int GetUrlPort(const std::string& url) {
    size_t begin = 0, end = 0;
    if (!HostSpan(url, &begin, &end)) return -1;
    size_t colon = url.find(':', begin);
    if (colon == std::string::npos || colon >= end) return -1;
    std::string digits = url.substr(colon + 1, end - colon - 1);
    if (digits.empty() || digits.size() > 5) return -1;
    for (char c : digits)
        if (c < '0' || c > '9') return -1;
    int port = std::atoi(digits.c_str());
    return port > 0 && port <= 65535 ? port : -1;
}

std::string ReplaceUrlHost(const std::string& url, const std::string& hostPort) {
    size_t begin = 0, end = 0;
    if (!HostSpan(url, &begin, &end)) return url;
    return url.substr(0, begin) + hostPort + url.substr(end);
}
