/*
 * Maps alarm types to language keys and builds line text from a record's fixed-size name fields.
 */
#include "plugins/alarmtipbar/models/TickerText.h"

#include "common/StringUtil.h"
#include "language/TextTemplate.h"

LanguageKey TickerTypeKey(int alarmType) {
    static const char* const kKeys[4] = {"Alarmlt_type_0", "Alarmlt_type_1", "Alarmlt_type_2", "Alarmlt_type_3"};
    // The range check keeps the index inside the four keys; -1 or 4 falls through.
    if (alarmType >= 0 && alarmType < 4) return {"realtime", kKeys[alarmType]};
    return {"alarm", "unknow"};
}

std::wstring TickerLineText(const std::wstring& lineTemplate, const std::wstring& typeName, const AlarmRecord& record) {
    const std::wstring puName = AnsiToWide(TextFromField(record.puName, sizeof record.puName));
    const std::wstring guName = AnsiToWide(TextFromField(record.guName, sizeof record.guName));
    // Names are passed as arguments, so a "%d" inside one stays plain text.
    return FillTemplate(lineTemplate, {typeName, puName, guName}, {});
}
