#pragma once
// The IR-cut page's record rules: which entry of the device's one record is
// the channel's, what an apply sends (the whole record, the other channels'
// entries as they were read, or the channel's own entry copied over them),
// and the times of day of the timed windows.
#include <string>

#include "device/config/ConfigRecords.h"

// The GU id's last two characters as a number; outside 0-31 it is 0.
int IrcutChannelIndex(const std::string& guId);

// The record to send: the stored one with the channel's entry replaced; with
// `toAll`, that entry copied over every entry the device reported
// (0 to stored count - 1). Callers send it only over a record they read:
// built on a failed read, it would carry zeros for the other channels.
IrcutControlInfo IrcutRecordToSend(const IrcutControlInfo& stored, int index, const IrcutChannel& entry, bool toAll);

struct TimeOfDay {
    int hour;
    int minute;
    int second;
};
TimeOfDay SecondsToTime(int seconds);
int TimeToSeconds(const TimeOfDay& time);
