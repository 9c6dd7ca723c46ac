/*
 * Answers whether a rights list grants alarms; a null or empty list grants nothing.
 */
#include "plugins/alarmevent/models/AlarmRights.h"

#include <string>

#include "common/StringUtil.h"
#include "plugins/api/UserRights.h"

bool HasAlarmRight(const char* rights) {
    std::string list = rights ? rights : "";
    if (list.empty()) return false;
    return IsInSemicolonList(list, kRightAlarm);
}
