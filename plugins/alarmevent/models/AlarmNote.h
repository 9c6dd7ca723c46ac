#pragma once
// The operator's handling note and the handling record sent with it. The note
// keeps its backslashes (the request's XML layer escapes what it must) and is
// cut to 255 bytes without splitting a UTF-8 character.
#include <optional>
#include <string>

#include "device/config/ConfigRecords.h"

constexpr size_t kAlarmNoteBytes = 255;

// The note as UTF-8 cut to its limit; nothing when it is empty or blank.
std::optional<std::string> NoteForHandling(const std::wstring& typed);

// A zero-filled handling record for the alarm with the note.
AlarmDealInfo HandlingRecord(const char* alarmId, const std::string& note);
