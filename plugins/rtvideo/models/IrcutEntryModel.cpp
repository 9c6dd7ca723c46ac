/*
 * Picks a channel's entry in the device's IR-cut record, builds the record to send back, and
 * converts between seconds and times of day.
 */
#include "plugins/rtvideo/models/IrcutEntryModel.h"

#include "plugins/rtvideo/models/VideoParamLists.h"

int IrcutChannelIndex(const std::string& guId) {
    const int index = ChannelNumberOf(guId);
    return index < 0 || index >= kMaxIrcutChannels ? 0 : index;
}

IrcutControlInfo IrcutRecordToSend(const IrcutControlInfo& stored, int index, const IrcutChannel& entry, bool toAll) {
    IrcutControlInfo fresh = stored;
    // With no count reported, index 3 gives a count of 4, so the record reaches the channel's
    // entry.
    if (fresh.count <= 0) fresh.count = index + 1;
    fresh.channels[index] = entry;
    if (toAll)
        for (int i = 0; i < stored.count && i < kMaxIrcutChannels; ++i) fresh.channels[i] = entry;
    return fresh;
}

// 3725 seconds gives 1:02:05.
TimeOfDay SecondsToTime(int seconds) { return {seconds / 3600, seconds % 3600 / 60, seconds % 60}; }

int TimeToSeconds(const TimeOfDay& time) { return time.hour * 3600 + time.minute * 60 + time.second; }
