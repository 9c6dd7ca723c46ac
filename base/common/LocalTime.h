#pragma once
// Date and time fields as the C library takes them, and the seconds since
// 1970-01-01 00:00:00 UTC of a moment given as local date and
// time fields, as the machine's time zone and its daylight-saving rules read
// it. Out-of-range fields are normalised (the 30th of February becomes the
// 2nd of March); nothing when the moment cannot be represented.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// A date and a time of day as an operator picks them (month 1 to 12).
struct DateTimeFields {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};

// The broken-down time of the fields (month 1 to 12), daylight saving left to
// the conversion: what mktime or timegm takes.
std::tm TimeFields(int year, int month, int day, int hour, int minute, int second);

std::optional<int64_t> LocalSecondsOf(int year, int month, int day, int hour, int minute, int second);
std::optional<int64_t> LocalSecondsOf(const DateTimeFields& fields);

// "YYYY-MM-DD hh:mm:ss", as the CMS takes a moment.
std::string DateTimeText(const DateTimeFields& fields);
std::string DateTimeText(const std::tm& fields);

// The local time now, broken down.
std::tm LocalNow();
