#pragma once
// The alarm-linkage notice (AlarmLinkMap) as one fixed record: the alarming
// channel and its map, and up to four channels linked to it. Texts are UTF-8
// as received, cut to their width less one byte and always terminated.
#include <cstdint>

struct AlarmLinkEntry {
    uint32_t tick;  // as the record's
    int32_t mapId;
    char mapName[64];
    char guId[32];
    char guName[64];
    int32_t level;
};

constexpr int kAlarmLinkSlots = 4;

struct AlarmLinkRecord {
    int32_t seq;    // running number given by the receiver, 0 as read
    uint32_t tick;  // tick at receipt; 0xFFFFFFFF once the operator cleared the alarm
    int32_t defenceId;
    char defenceName[64];
    int32_t mapId;
    char mapName[64];
    int32_t alarmType;  // 1 motion, 2 video lost, 4 video hidden, 8 I/O alarm
    char alarmTime[20];
    char guId[32];
    char guName[64];
    char domainId[32];
    int32_t linkCount;  // the notice's own count; may differ from the entries filled
    AlarmLinkEntry links[kAlarmLinkSlots];
    int32_t linksFilled;  // entries filled from the notice, at most kAlarmLinkSlots
};

// The entries a reader may use: the filled ones, no more than linkCount.
int UsableLinkEntries(const AlarmLinkRecord& record);
