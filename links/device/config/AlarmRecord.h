#pragma once
// One alarm: a row of the CMS alarm log (IAlarmCfg::GetAlarm) and the record
// of a pushed alarm that the host hands to the client tables. A binary format
// shared by every library: little-endian, fixed text fields (zero-terminated,
// cut to the width less one byte, zero after the text).
#include <cstdint>

struct AlarmRecord {
    char alarmId[32];
    char puId[32];
    char guId[32];
    char puName[64];
    char guName[64];
    int32_t alarmType;
    int32_t state;  // the alarm's handling state from the alarm query; 0 in pushed alarms
    int32_t actionType;
    char alarmTime[32];
    char data[128];
};
static_assert(sizeof(AlarmRecord) == 396, "AlarmRecord crosses library boundaries");
