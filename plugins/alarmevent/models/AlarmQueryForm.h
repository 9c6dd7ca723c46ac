#pragma once
// The query form's choice turned into the alarm-log query: the span in local
// time (at most 7 days, begin year 1970 to 3000), the type and state masks.
#include "common/LocalTime.h"
#include "device/config/ConfigRecords.h"

struct AlarmQueryChoice {
    DateTimeFields begin;  // date fields from the date picker, time fields from the time picker
    DateTimeFields end;
    bool motion, videoLoss, masking, alarmInput;  // type boxes: md, lost, hide, io
    bool untreated, treated;
};

struct AlarmQueryResult {
    bool ok;
    AlarmQuery query;       // zeroed unless ok
    const char* errorKey;   // language key in section "alarm" when not ok
    long long errorNumber;  // the number the error template takes (7 days), else 0
};

constexpr long long kAlarmSpanSeconds = 7 * 24 * 3600;

AlarmQueryResult BuildAlarmQuery(const AlarmQueryChoice& choice);
