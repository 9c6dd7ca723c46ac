/*
 * Pins the poll interval chosen for a byte rate, and the rate computed over a 250 ms window, with
 * hand-fed ticks.
 */
#include <gtest/gtest.h>

#include "net/TrafficWindow.h"

TEST(TrafficWindow, PollIntervalFollowsTheRateTable) {
    const struct {
        int rate;
        int interval;
    } cases[] = {{0, 30}, {17408, 30}, {20480, 28}, {32768, 20}, {65536, 10}, {98304, 5}, {131072, 2}, {1 << 30, 2}};
    for (const auto& c : cases) EXPECT_EQ(TcpPollInterval(c.rate), c.interval) << "rate " << c.rate;
}

TEST(TrafficWindow, RateCountsTheLast250Milliseconds) {
    CTrafficWindow window;
    EXPECT_EQ(window.Rate(1000), 0);
    window.Add(1000, 100);
    window.Add(1100, 50);
    // 150 bytes within 250 ms give 150 * 4 = 600 a second.
    EXPECT_EQ(window.Rate(1200), 600);
    EXPECT_EQ(window.Rate(1300), 200);  // the first sample is older than 250 ms now
    EXPECT_EQ(window.Rate(1400), 0);
}

TEST(TrafficWindow, RateSurvivesTheTickWrap) {
    CTrafficWindow window;
    window.Add(0xFFFFFFF0u, 10);
    // Across the wrap the sample is 32 ticks old, so 10 * 4 = 40.
    EXPECT_EQ(window.Rate(0x10), 40);
}
