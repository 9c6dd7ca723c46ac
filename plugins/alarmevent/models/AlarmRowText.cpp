/*
 * Maps an alarm record's type and state bits to language keys and dialog items, and turns a pushed
 * alarm into a list row.
 */
#include "plugins/alarmevent/models/AlarmRowText.h"

const char* AlarmTypeKey(int typeBits) {
    if (typeBits & 1) return "md";
    if (typeBits & 2) return "lost";
    if (typeBits & 4) return "hide";
    if (typeBits & 8) return "io";
    return "unknow";
}

const char* AlarmStateKey(int stateBits) {
    if (stateBits & kAlarmStateUntreated) return "untreated";
    if (stateBits & kAlarmStateTreated) return "treated";
    return "unknow";
}

int AlarmTypeItem(int typeBits) {
    switch (typeBits) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

AlarmRecord HandedOverRow(const AlarmRecord& pushed) {
    AlarmRecord row = pushed;
    // The range check must come before the shift, which is undefined for a negative count. Pushed
    // type 3 gives 8, type 9 gives 0.
    row.alarmType = pushed.alarmType >= 0 && pushed.alarmType < 4 ? 1 << pushed.alarmType : 0;
    row.state = pushed.state == 0 ? kAlarmStateUntreated : kAlarmStateTreated;
    return row;
}
