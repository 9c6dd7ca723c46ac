#pragma once
// What the channel information dialog shows of a window, from its channel id
// and the two texts the play window keeps: text 1 the id path, text 2 the name
// path, components separated by "\", the channel last and its device before it.
#include <string>

struct ChannelInfoFields {
    std::string channelName;  // last component of text 2
    std::string channelId;
    std::string streamLevelKey;  // "realtime" text key of the level, empty for unknown levels
    std::string deviceName;      // second-to-last component of text 2
    std::string deviceId;        // second-to-last component of text 1
    std::string areaPath;        // text 2 before its last two components
};

// The language key naming the stream level of the channel id (the digit at
// position 20), or empty.
std::string StreamLevelKey(const std::string& channelId);

// False (nothing filled) unless both texts hold at least two "\".
bool BuildChannelInfoFields(const std::string& channelId, const std::string& text1, const std::string& text2,
                            ChannelInfoFields& fields);
