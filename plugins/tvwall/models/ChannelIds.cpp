/*
 * Edits and reads GU ids purely by the position of their dashes, without checking the rest of the
 * id. GuIdChannelNumber relies on SplitGuIdText and its count of six fields.
 */
#include "plugins/tvwall/models/ChannelIds.h"

#include <cstdlib>
#include <vector>

#include "playwnd/ZPlayChannelInfo.h"

int EffectiveStreamLevel(int level) { return level == kStreamLevelAdaptive ? 0 : level; }

std::string GuIdWithLevel(const std::string& guId, int level) {
    const size_t dash = guId.rfind('-');
    if (dash == std::string::npos || dash == 0) return guId;
    const std::string digits = std::to_string(EffectiveStreamLevel(level));
    std::string result = guId;
    // Exactly one character is overwritten, so the id keeps its length; a minus sign is skipped,
    // and level 12 would write just "1".
    result[dash - 1] = digits[0] == '-' ? digits[1] : digits[0];
    return result;
}

bool SplitGuIdText(const std::string& guId, int& fifth, int& sixth) {
    std::vector<std::string> fields;
    size_t begin = 0;
    for (;;) {
        const size_t dash = guId.find('-', begin);
        // Empty fields are kept and counted, so "a--b" gives three.
        fields.push_back(guId.substr(begin, dash == std::string::npos ? std::string::npos : dash - begin));
        if (dash == std::string::npos) break;
        begin = dash + 1;
    }
    if (fields.size() != 6) return false;
    fifth = static_cast<int>(std::strtol(fields[4].c_str(), nullptr, 10));
    sixth = static_cast<int>(std::strtol(fields[5].c_str(), nullptr, 10));
    return true;
}

int GuIdChannelNumber(const std::string& guId) {
    int fifth = 0;
    int channel = -1;
    return SplitGuIdText(guId, fifth, channel) ? channel : -1;
}
