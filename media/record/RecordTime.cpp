/*
 * Converts between second counts and date texts, with one formatter and one parser shared by the
 * spaced and the compact form.
 */
#include "record/RecordTime.h"

#include <cstdio>
#include <ctime>

#include "common/LocalTime.h"

namespace {

std::string FormatTime(int64_t seconds, const char* format) {
    std::time_t time = std::time_t(seconds);
    std::tm fields{};
    if (gmtime_r(&time, &fields) == nullptr) return {};
    char text[64];
    // tm counts years from 1900 and months from 0: 115 and 0 print as 2015 and 01.
    std::snprintf(text, sizeof text, format, fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                  fields.tm_min, fields.tm_sec);
    return text;
}

int64_t ParseTime(const char* text, const char* format) {
    if (text == nullptr) return -1;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // All six numbers must be found. The widths split "20150101000000" into 2015, 1, 1, 0, 0, 0,
    // and timegm makes 1420070400 of it.
    if (std::sscanf(text, format, &year, &month, &day, &hour, &minute, &second) != 6) return -1;
    std::tm fields = TimeFields(year, month, day, hour, minute, second);
    return int64_t(timegm(&fields));
}

}  // namespace

std::string FormatRecordTime(int64_t seconds) { return FormatTime(seconds, "%04d-%02d-%02d %02d:%02d:%02d"); }

std::string FormatRecordTimeCompact(int64_t seconds) { return FormatTime(seconds, "%04d%02d%02d%02d%02d%02d"); }

int64_t ParseRecordTime(const char* text) { return ParseTime(text, "%4d-%2d-%2d %2d:%2d:%2d"); }

int64_t ParseRecordTimeCompact(const char* text) { return ParseTime(text, "%4d%2d%2d%2d%2d%2d"); }
