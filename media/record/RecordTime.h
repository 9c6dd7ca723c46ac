#pragma once
// Record times as texts and as 64-bit second counts since 1970-01-01 00:00:00,
// by UTC rules in both directions whatever the machine's time zone: a text
// converts to a count and back to the same text.
#include <cstdint>
#include <string>

#include "common/ZevoExport.h"

// "YYYY-MM-DD hh:mm:ss" (display, CMS records); "" for a count gmtime cannot split.
ZEVO_EXPORT std::string FormatRecordTime(int64_t seconds);
// "YYYYMMDDhhmmss" (channel record, cache names).
ZEVO_EXPORT std::string FormatRecordTimeCompact(int64_t seconds);
// The count of "%4d-%2d-%2d %2d:%2d:%2d"; out-of-range fields are normalised
// (the 30th of February becomes the 2nd of March). -1 for a text of another form.
ZEVO_EXPORT int64_t ParseRecordTime(const char* text);
// The count of "%4d%2d%2d%2d%2d%2d" (each field at most its digits, no separators).
ZEVO_EXPORT int64_t ParseRecordTimeCompact(const char* text);
