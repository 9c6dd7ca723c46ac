/*
 * Checks the form's choice step by step and builds the query record from it; the first rule broken
 * decides the message key.
 */
#include "plugins/alarmevent/models/AlarmQueryForm.h"

#include "common/LocalTime.h"
#include "common/StringUtil.h"
#include "plugins/alarmevent/models/PagingBar.h"

namespace {

// Starts from a fresh result, so ok is false and a half-filled query is never handed out.
AlarmQueryResult Refused(const char* key, long long number = 0) {
    AlarmQueryResult result{};
    result.errorKey = key;
    result.errorNumber = number;
    return result;
}

// Taking the array by reference keeps sizeof at 32 instead of a pointer's size.
void WriteTime(char (&field)[32], const DateTimeFields& f) {
    CopyTextToField(field, sizeof field, DateTimeText(f).c_str());
}

}  // namespace

AlarmQueryResult BuildAlarmQuery(const AlarmQueryChoice& choice) {
    // Only begin needs the year check, as the span limit below bounds end.
    if (choice.begin.year < 1970 || choice.begin.year > 3000) return Refused("msg_range");
    const std::optional<int64_t> begin = LocalSecondsOf(choice.begin);
    const std::optional<int64_t> end = LocalSecondsOf(choice.end);
    if (!begin || !end) return Refused("msg_invalid");
    if (*begin >= *end) return Refused("msg_time");
    // A span of exactly kAlarmSpanSeconds still passes.
    if (*end - *begin > kAlarmSpanSeconds) return Refused("msg_timeinterval", 7);
    AlarmQueryResult result{};
    result.ok = true;
    WriteTime(result.query.begin, choice.begin);
    WriteTime(result.query.end, choice.end);
    // One bit per type: motion and masking together give 1 + 4 = 5.
    result.query.alarmType =
        (choice.motion ? 1 : 0) + (choice.videoLoss ? 2 : 0) + (choice.masking ? 4 : 0) + (choice.alarmInput ? 8 : 0);
    if (result.query.alarmType == 0) return Refused("msg_type");
    result.query.alarmState = (choice.untreated ? 1 : 0) + (choice.treated ? 2 : 0);
    if (result.query.alarmState == 0) return Refused("msg_state");
    result.query.pageSize = kAlarmPageSize;
    result.query.startRow = 0;
    return result;
}
