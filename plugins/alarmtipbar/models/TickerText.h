#pragma once
// The text of one ticker line: the line template filled with the type name,
// the PU name and the GU name, in that order.
#include <string>

#include "device/config/AlarmRecord.h"

// The language key of a pushed alarm's type (section "realtime" for 0 to 3,
// "alarm"/"unknow" otherwise).
struct LanguageKey {
    const char* section;
    const char* key;
};
LanguageKey TickerTypeKey(int alarmType);

// `lineTemplate` takes three "%s": type name, PU name, GU name.
std::wstring TickerLineText(const std::wstring& lineTemplate, const std::wstring& typeName, const AlarmRecord& record);
