/*
 * Converts local date and time fields to UTC seconds through mktime, which counts years from 1900
 * and months from 0.
 */
#include "common/LocalTime.h"

#include <cerrno>
#include <ctime>

std::optional<int64_t> LocalSecondsOf(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // the system decides daylight saving
    // mktime returns -1 both for a failure and for the valid second before 1970 UTC; clearing
    // errno first lets the check below tell them apart.
    errno = 0;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    return static_cast<int64_t>(seconds);
}
