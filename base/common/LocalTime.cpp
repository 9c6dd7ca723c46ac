/*
 * Converts between calendar fields, struct tm and seconds since 1970; TimeFields applies the
 * offsets of struct tm (years from 1900, months from 0) and DateTimeText undoes them.
 */
#include "common/LocalTime.h"

#include <cerrno>
#include <cstdio>

std::tm TimeFields(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;  // the system decides daylight saving
    return fields;
}

std::optional<int64_t> LocalSecondsOf(int year, int month, int day, int hour, int minute, int second) {
    std::tm local = TimeFields(year, month, day, hour, minute, second);
    errno = 0;
    const std::time_t seconds = std::mktime(&local);
    // -1 is also the valid moment one second before 1970 UTC, so errno, cleared above, tells a
    // failure from it.
    if (seconds == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    return static_cast<int64_t>(seconds);
}

std::optional<int64_t> LocalSecondsOf(const DateTimeFields& f) {
    return LocalSecondsOf(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

std::string DateTimeText(const DateTimeFields& f) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                  f.second);
    return text;
}

std::string DateTimeText(const std::tm& f) {
    return DateTimeText(DateTimeFields{f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec});
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, so threads do not share the static buffer that
    // localtime uses.
    localtime_r(&now, &local);
    return local;
}
