/*
 * Cuts the host out of a media URL, for example cam from //u:p@cam:554/live.
 */
#include "plugins/rtvideo/models/TalkAddress.h"

#include "common/StringUtil.h"

std::string TalkHostOfUrl(const std::string& url) {
    const size_t slashes = url.find("//");
    if (slashes == std::string::npos) return std::string();
    const size_t start = slashes + 2;
    // Without a '/' the count is very large and substr stops at the end of the text.
    std::string authority = url.substr(start, url.find('/', start) - start);
    // The last '@' is taken, as the password may contain one.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    // A bracketed IPv6 host has colons of its own, so it ends at ']'.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        return close == std::string::npos ? authority.substr(1) : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

void CopyTalkHost(char* field, size_t size, const std::string& url) {
    CopyTextToField(field, size, TalkHostOfUrl(url).c_str());
}
