#pragma once
// What the wall reads from and writes into a channel's GU id: the stream
// level travels as the character before the id's last "-", and an id of six
// "-"-separated fields carries the channel number in its last one.
#include <string>

// The adaptive level (8, the tree's "not chosen") plays the main stream.
int EffectiveStreamLevel(int level);
// The id with the character before its last "-" replaced by the first digit
// of the level; an id without "-" (or with "-" first) is unchanged.
std::string GuIdWithLevel(const std::string& guId, int level);
// With exactly six fields: the fifth and sixth read as decimals (0 when not a
// number) and true; otherwise the outputs stay as they were and false.
bool SplitGuIdText(const std::string& guId, int& fifth, int& sixth);
// The channel number a cell shows for the id, -1 when it has no six fields.
int GuIdChannelNumber(const std::string& guId);
