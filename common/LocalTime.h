#pragma once
// Seconds since 1970-01-01 00:00:00 UTC of a moment given as local date and
// time fields, as the machine's time zone and its daylight-saving rules read
// it. Out-of-range fields are normalised (the 30th of February becomes the
// 2nd of March); nothing when the moment cannot be represented.
#include <cstdint>
#include <optional>

std::optional<int64_t> LocalSecondsOf(int year, int month, int day, int hour, int minute, int second);
