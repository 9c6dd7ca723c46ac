// Play keys, route texts and captions.
#include <gtest/gtest.h>

#include <cstring>

#include "plugins/rtvideo/organ/PlayKey.h"

// Only the digit between "-AV-" and the channel number changes; the number keeps its leading zero,
// so "0-07" at level 2 becomes "2-07".
TEST(PlayKeyTest, TheLevelReplacesTheGuIdsOwnLevelDigit) {
    EXPECT_EQ(FormatPlayKey("PU00000000000001-AV-0-07", 2), "PU00000000000001-AV-2-07");
    EXPECT_EQ(FormatPlayKey("PU00000000000001-AV-1-12", 0), "PU00000000000001-AV-0-12");
    EXPECT_EQ(FormatPlayKey("PU00000000000001-AV-0-12", 8), "PU00000000000001-AV-8-12");
}

// The count decides how many ids are joined; zero, a negative count or a null array gives an empty
// text.
TEST(PlayKeyTest, RouteTextJoinsTheValidIds) {
    char ids[2][32] = {};
    std::strcpy(ids[0], "2000");
    std::strcpy(ids[1], "3000");
    EXPECT_EQ(BuildRouteText(2, ids), "2000\\3000");
    EXPECT_EQ(BuildRouteText(1, ids), "2000");
    EXPECT_EQ(BuildRouteText(0, ids), "");
    EXPECT_EQ(BuildRouteText(-1, ids), "");
    EXPECT_EQ(BuildRouteText(2, nullptr), "");
    // An id filling its whole width is read only up to it.
    std::memset(ids[0], 'A', sizeof ids[0]);
    EXPECT_EQ(BuildRouteText(1, ids), std::string(32, 'A'));
}

TEST(PlayKeyTest, FavoriteCaptionTakesTheDeviceFromTheNamePath) {
    struct Case {
        const char* path;
        const char* caption;
    };
    // The last part of the path is the channel and the one before it the device, which is shown
    // only if a separator stands before it. "Gate\Gate 1" therefore gives just "Cam", while
    // "\Dev\Ch", with its empty first part, gives "Dev[Cam]".
    const Case cases[] = {
        {"Root\\East\\Gate\\Gate 1", "Gate[Cam]"},
        {"Gate\\Gate 1", "Cam"},
        {"Gate 1", "Cam"},
        {"", "Cam"},
        {"\\Dev\\Ch", "Dev[Cam]"},
    };
    for (const Case& c : cases) EXPECT_EQ(FavoriteCaption("Cam", c.path), c.caption) << c.path;
    std::string device, channel;
    ASSERT_TRUE(FavoriteNames("Root\\Gate\\Gate 1", device, channel));
    EXPECT_EQ(device, "Gate");
    EXPECT_EQ(channel, "Gate 1");
}
