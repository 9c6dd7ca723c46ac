// The resizable skinned dialog's frame: what each point means and where a
// sizing drag leads, at several window sizes.
#include <gtest/gtest.h>

#include "plugins/emap/dialogs/DlgExFrame.h"

namespace {

// The skin's frame: 4-pixel borders, a 26-pixel title.
constexpr DlgExFrame kSkin{4, 4, 4, 26};

struct HitCase {
    int width, height, x, y, hit;
};

TEST(DlgExFrameTest, HitTestAnswersEachBorderCornerCaptionAndClient) {
    const HitCase cases[] = {
        // 300 x 200: inner rectangle (4, 4) - (296, 196).
        {300, 200, 0, 0, kHitTopLeft},
        {300, 200, 4, 4, kHitCaption},  // the inner rectangle's first point
        {300, 200, 150, 0, kHitTop},
        {300, 200, 150, 3, kHitTop},
        {300, 200, 299, 0, kHitTopRight},
        {300, 200, 296, 2, kHitTopRight},
        {300, 200, 0, 100, kHitLeft},
        {300, 200, 299, 100, kHitRight},
        {300, 200, 296, 100, kHitRight},
        {300, 200, 0, 199, kHitBottomLeft},
        {300, 200, 3, 192, kHitBottomLeft},  // within a band's width of the bottom edge
        {300, 200, 150, 199, kHitBottom},
        {300, 200, 150, 196, kHitBottom},
        {300, 200, 299, 199, kHitBottomRight},
        {300, 200, 293, 193, kHitBottomRight},  // the grip inside the bottom-right corner
        {300, 200, 291, 191, kHitClient},
        {300, 200, 8, 10, kHitCaption},
        {300, 200, 150, 25, kHitCaption},
        {300, 200, 150, 26, kHitClient},
        {300, 200, 293, 10, kHitClient},  // beyond the caption's right end (R - b)
        {300, 200, 150, 100, kHitClient},
        // The smallest size.
        {182, 170, 0, 85, kHitLeft},
        {182, 170, 181, 169, kHitBottomRight},
        {182, 170, 90, 12, kHitCaption},
        {182, 170, 90, 100, kHitClient},
        {182, 170, 181, 0, kHitTopRight},
        // A large window.
        {1600, 900, 800, 0, kHitTop},
        {1600, 900, 1599, 450, kHitRight},
        {1600, 900, 800, 899, kHitBottom},
        {1600, 900, 1593, 893, kHitBottomRight},
        {1600, 900, 1590, 890, kHitClient},
        {1600, 900, 800, 450, kHitClient},
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(DlgExHitTest(kSkin, c.width, c.height, c.x, c.y), c.hit)
            << c.width << " x " << c.height << " at (" << c.x << ", " << c.y << ")";
    }
}

TEST(DlgExFrameTest, WithoutFramePicturesOnlyCaptionAndClientRemain) {
    const DlgExFrame none{0, 0, 0, 0};
    EXPECT_EQ(DlgExHitTest(none, 300, 200, 150, 100), kHitClient);
    EXPECT_EQ(DlgExHitTest(none, 300, 200, 0, 0), kHitClient);
    EXPECT_EQ(DlgExHitTest(none, 300, 200, 300, 100), kHitRight);  // the edge just outside
}

TEST(DlgExFrameTest, SizingMovesTheDraggedEdgesAndStopsAtTheSmallestSize) {
    const DlgExRect start{100, 100, 300, 200};
    const struct {
        int hit, dx, dy;
        DlgExRect expected;
    } cases[] = {
        {kHitRight, 50, 30, {100, 100, 350, 200}},
        {kHitLeft, -20, 0, {80, 100, 320, 200}},
        {kHitTop, 0, -10, {100, 90, 300, 210}},
        {kHitBottom, 0, 15, {100, 100, 300, 215}},
        {kHitTopLeft, 10, 10, {110, 110, 290, 190}},
        {kHitBottomRight, -500, -500, {100, 100, 182, 170}},  // not below 182 x 170
        {kHitTopLeft, 500, 500, {218, 130, 182, 170}},        // the right and bottom edges stay
        {kHitTopRight, 5, -5, {100, 95, 305, 205}},
        {kHitBottomLeft, -5, 5, {95, 100, 305, 205}},
        {kHitCaption, 40, 40, {100, 100, 300, 200}},
    };
    for (const auto& c : cases) {
        const DlgExRect r = DlgExResized(start, DlgExHitEdges(c.hit), c.dx, c.dy, 182, 170);
        EXPECT_EQ(r.x, c.expected.x) << c.hit;
        EXPECT_EQ(r.y, c.expected.y) << c.hit;
        EXPECT_EQ(r.width, c.expected.width) << c.hit;
        EXPECT_EQ(r.height, c.expected.height) << c.hit;
    }
}

}  // namespace
