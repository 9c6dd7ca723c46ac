#include "common/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(LocalTime, BrokenDownTimeReadsAsTheCmsText) {
    EXPECT_EQ(DateTimeText(TimeFields(2026, 1, 2, 3, 4, 5)), "2026-01-02 03:04:05");
    EXPECT_EQ(DateTimeText(TimeFields(1999, 12, 31, 23, 59, 59)), "1999-12-31 23:59:59");
    // Now, broken down and read back as local time, is now: year and month offsets included.
    const std::time_t before = std::time(nullptr);
    const std::tm now = LocalNow();
    const std::optional<int64_t> seconds = LocalSecondsOf(
        DateTimeFields{now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec});
    ASSERT_TRUE(seconds.has_value());
    EXPECT_LE(std::llabs(*seconds - static_cast<int64_t>(before)), 2);
}
