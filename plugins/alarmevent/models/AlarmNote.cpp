/*
 * Checks and shortens the typed note, then packs it into the record that is sent.
 */
#include "plugins/alarmevent/models/AlarmNote.h"

#include "common/StringUtil.h"

std::optional<std::string> NoteForHandling(const std::wstring& typed) {
    // A note of spaces and line breaks only says nothing.
    if (typed.find_first_not_of(L" \t\r\n\u3000") == std::wstring::npos) return std::nullopt;
    // One byte more than the limit, for the closing zero: 255 bytes of text fit. Passing through
    // the field applies the cut.
    char field[kAlarmNoteBytes + 1];
    CopyTextToField(field, sizeof field, WideToAnsi(typed).c_str());
    std::string note = TextFromField(field, sizeof field);
    if (note.empty()) return std::nullopt;
    return note;
}

AlarmDealInfo HandlingRecord(const char* alarmId, const std::string& note) {
    AlarmDealInfo info{};
    CopyTextToField(info.alarmId, sizeof info.alarmId, alarmId);
    CopyTextToField(info.description, sizeof info.description, note.c_str());
    return info;
}
