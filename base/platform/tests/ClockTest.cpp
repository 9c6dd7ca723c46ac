/*
 * Checks tick arithmetic across the 32-bit wrap, then the simulated and the real clock through the
 * shared IClock interface. Both clock tests measure elapsed time with TickDiff, which the first
 * test covers on its own.
 */
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Clock, TickDifferencesSurviveTheWrap) {
    struct Case {
        uint32_t earlier;
        // From UINT32_MAX - 4 it takes 5 ticks to reach 0 and 5 more to reach 5, hence 10.
        uint32_t later;
        uint32_t elapsed;
    } cases[] = {{0, 10, 10}, {UINT32_MAX - 4, 5, 10}, {UINT32_MAX, 0, 1}, {123, 123, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(TickDiff(c.later, c.earlier), c.elapsed);
        EXPECT_TRUE(TickReached(c.later, c.earlier + c.elapsed));
        EXPECT_FALSE(TickReached(c.later, c.earlier + c.elapsed + 1));
    }
}

TEST(Clock, SimulatedTimeMovesOnlyWhenAdvancedAndWraps) {
    // Starts 100 ticks before the wrap, so 60 slept plus 60 advanced ends at 20.
    SimulatedClock clock(UINT32_MAX - 99);
    IClock& asInterface = clock;
    uint32_t start = asInterface.TickMs();
    EXPECT_EQ(asInterface.TickMs(), start);
    asInterface.SleepMs(60);
    clock.Advance(60);
    EXPECT_EQ(asInterface.TickMs(), 20u);
    EXPECT_EQ(TickDiff(asInterface.TickMs(), start), 120u);
}

TEST(Clock, SystemClockMovesForward) {
    IClock& clock = SystemClock();
    uint32_t start = clock.TickMs();
    clock.SleepMs(15);
    uint32_t elapsed = TickDiff(clock.TickMs(), start);
    EXPECT_GE(elapsed, 15u);
    // The upper bound is loose because a busy machine may oversleep.
    EXPECT_LT(elapsed, 5000u);
}
