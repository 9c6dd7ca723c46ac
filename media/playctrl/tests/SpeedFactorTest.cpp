// The speed rules shared by the adapters with speed control.
#include <gtest/gtest.h>

#include "playctrl/SpeedFactor.h"

// Walks a SpeedFactor through its range, where 1 is normal, 2 to 8 are faster and -2 to -8 stand
// for 1/2 to 1/8. Step() moves by one factor, SetLevel() jumps to one, and Defer() moves the
// factor but leaves a mark that TakePending() clears.
TEST(SpeedFactor, StepsStopAtTheEnds) {
    SpeedFactor speed;
    EXPECT_EQ(speed.Speed(), 1);
    // Three steps go 1, 2, 4, 8; the other two must change nothing.
    for (int i = 0; i < 5; ++i) speed.Step(2);
    EXPECT_EQ(speed.Speed(), 8) << "2 at 8x leaves 8x";
    speed.Step(1);
    EXPECT_EQ(speed.Speed(), 1);
    speed.Step(-1);
    speed.Step(-1);
    EXPECT_EQ(speed.Speed(), -4) << "1/4 reads as -4";
    speed.Step(-1);
    speed.Step(-1);
    EXPECT_EQ(speed.Speed(), -8) << "-1 at 1/8 leaves 1/8";
    speed.Step(0);
    EXPECT_EQ(speed.Speed(), -8);
}

TEST(SpeedFactor, LevelsMapToFactors) {
    struct Case {
        int32_t level;
        // Levels in between round away from normal speed, so 3 gives 4 and -1 gives -2, and levels
        // beyond 5 or -5 stay at 8 or -8.
        int32_t speed;
    } cases[] = {{9, 8},   {5, 8},   {4, 4},   {3, 4},   {2, 2},   {1, 1},
                 {-1, -2}, {-2, -2}, {-3, -4}, {-4, -4}, {-5, -8}, {-20, -8}};
    for (const Case& c : cases) {
        SpeedFactor speed;
        speed.Step(2);  // a level replaces whatever was set before
        speed.SetLevel(c.level);
        EXPECT_EQ(speed.Speed(), c.speed) << "level " << c.level;
    }
    SpeedFactor speed;
    speed.SetLevel(3);
    speed.SetLevel(0);
    EXPECT_EQ(speed.Speed(), 4) << "level 0 changes nothing";
}

TEST(SpeedFactor, DeferredStepWaitsForPlay) {
    SpeedFactor speed;
    speed.Defer(2);
    EXPECT_TRUE(speed.Pending());
    EXPECT_EQ(speed.Speed(), 2) << "the remembered factor moves at once";
    EXPECT_TRUE(speed.TakePending()) << "play starting applies it";
    EXPECT_FALSE(speed.TakePending()) << "only once";
}
