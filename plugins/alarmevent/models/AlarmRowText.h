#pragma once
// What the alarm list shows of a record, and how a pushed alarm handed over by
// the ticker becomes a row of the list.
#include "device/config/AlarmRecord.h"

// Language keys (section "alarm") of the type and state columns.
const char* AlarmTypeKey(int typeBits);    // first set bit of 1, 2, 4, 8: md, lost, hide, io; else unknow
const char* AlarmStateKey(int stateBits);  // bit 1 untreated, else bit 2 treated, else unknow

// The handling dialog's type list item for a single type bit (1, 2, 4, 8 ->
// 0 to 3); -1 selects none.
int AlarmTypeItem(int typeBits);

// A pushed alarm (type 0 to 3, state 0) as a list row: the type as its bit
// (other types 0) and the state 1 untreated (any pushed state other than 0: 2).
AlarmRecord HandedOverRow(const AlarmRecord& pushed);

constexpr int kAlarmStateUntreated = 1;
constexpr int kAlarmStateTreated = 2;
