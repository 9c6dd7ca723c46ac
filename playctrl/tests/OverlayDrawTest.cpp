// The overlay font by picture width and the device texts' character set.
#include <gtest/gtest.h>

#include "playctrl/tav/OverlayDraw.h"

#include <QString>

TEST(OverlayDraw, FontFollowsTheRightEdge) {
    // The widths sit around each step: 1080 and 1079, 720 and 704, 500 and 499, so a shifted limit
    // or a wrong comparison shows.
    struct Case {
        int32_t right;
        int height;
        int weight;
    } cases[] = {{1920, 60, 900}, {1280, 60, 900}, {1080, 60, 900}, {1079, 36, 700}, {720, 36, 700},
                 {704, 24, 500},  {500, 24, 500},  {499, 12, 400},  {352, 12, 400}};
    for (const Case& c : cases) {
        OverlayFont font = OverlayFontForWidth(c.right);
        EXPECT_EQ(font.height, c.height) << c.right;
        EXPECT_EQ(font.weight, c.weight) << c.right;
    }
}

TEST(OverlayDraw, DeviceTextsAreGbk) {
    const char gbk[] = "\xB2\xE2\xCA\xD4 1";  // "测试 1"
    // The length leaves out the terminating zero: two characters of two bytes each, a space and a
    // digit make 6 bytes.
    EXPECT_EQ(NarrowText(gbk, sizeof(gbk) - 1), QString::fromUtf8("测试 1"));
    EXPECT_EQ(NarrowText("Gate", 4), QStringLiteral("Gate"));
}
