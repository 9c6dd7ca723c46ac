/*
 * Takes the id path and the name path of a window apart at their backslashes and reads channel and
 * device from the end, so the area above them may be of any depth. The stream level comes from the
 * channel id alone, as a language key for the caller to look up.
 */
#include "plugins/rtvideo/view/ChannelInfoFields.h"

#include <algorithm>
#include <vector>

namespace {
constexpr size_t kLevelPosition = 20;

// Empty components are kept and an empty text gives one empty part, so the result is never empty.
std::vector<std::string> SplitPath(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}
}  // namespace

std::string StreamLevelKey(const std::string& channelId) {
    if (channelId.size() <= kLevelPosition) return {};
    switch (channelId[kLevelPosition]) {
    case '0':
        return "stream_main";
    case '1':
        return "stream_subfirst";
    case '2':
        return "stream_subsecond";
    case '3':
        return "stream_subthird";
    case '8':
        return "stream_adaptive";
    default:
        return {};
    }
}

bool BuildChannelInfoFields(const std::string& channelId, const std::string& text1, const std::string& text2,
                            ChannelInfoFields& fields) {
    // Two separators mean at least three parts, which the size() - 2 and rfind steps below rely
    // on.
    if (std::count(text1.begin(), text1.end(), '\\') < 2 || std::count(text2.begin(), text2.end(), '\\') < 2)
        return false;
    std::vector<std::string> ids = SplitPath(text1);
    std::vector<std::string> names = SplitPath(text2);
    fields.channelName = names.back();
    fields.channelId = channelId;
    fields.streamLevelKey = StreamLevelKey(channelId);
    fields.deviceName = names[names.size() - 2];
    fields.deviceId = ids[ids.size() - 2];
    // For "A\B\Dev\Cam" the last separator is at 7, the one before it at 3, and the area becomes
    // "A\B".
    size_t deviceStart = text2.rfind('\\', text2.rfind('\\') - 1);
    fields.areaPath = text2.substr(0, deviceStart);
    return true;
}
