// The resizable skinned dialog's frame: what each point means, at several
// window sizes.
#include <gtest/gtest.h>

#include "platform/ui/WindowConstants.h"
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
        {300, 200, 0, 0, HTTOPLEFT},
        {300, 200, 4, 4, HTCAPTION},  // the inner rectangle's first point
        {300, 200, 150, 0, HTTOP},
        {300, 200, 150, 3, HTTOP},
        {300, 200, 299, 0, HTTOPRIGHT},
        {300, 200, 296, 2, HTTOPRIGHT},
        {300, 200, 0, 100, HTLEFT},
        {300, 200, 299, 100, HTRIGHT},
        {300, 200, 296, 100, HTRIGHT},
        {300, 200, 0, 199, HTBOTTOMLEFT},
        {300, 200, 3, 192, HTBOTTOMLEFT},  // within a band's width of the bottom edge
        {300, 200, 150, 199, HTBOTTOM},
        {300, 200, 150, 196, HTBOTTOM},
        {300, 200, 299, 199, HTBOTTOMRIGHT},
        {300, 200, 293, 193, HTBOTTOMRIGHT},  // the grip inside the bottom-right corner
        {300, 200, 291, 191, HTCLIENT},
        {300, 200, 8, 10, HTCAPTION},
        {300, 200, 150, 25, HTCAPTION},
        {300, 200, 150, 26, HTCLIENT},
        {300, 200, 293, 10, HTCLIENT},  // beyond the caption's right end (R - b)
        {300, 200, 150, 100, HTCLIENT},
        // The smallest size.
        {182, 170, 0, 85, HTLEFT},
        {182, 170, 181, 169, HTBOTTOMRIGHT},
        {182, 170, 90, 12, HTCAPTION},
        {182, 170, 90, 100, HTCLIENT},
        {182, 170, 181, 0, HTTOPRIGHT},
        // A large window.
        {1600, 900, 800, 0, HTTOP},
        {1600, 900, 1599, 450, HTRIGHT},
        {1600, 900, 800, 899, HTBOTTOM},
        {1600, 900, 1593, 893, HTBOTTOMRIGHT},
        {1600, 900, 1590, 890, HTCLIENT},
        {1600, 900, 800, 450, HTCLIENT},
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(DlgExHitTest(kSkin, c.width, c.height, c.x, c.y), c.hit)
            << c.width << " x " << c.height << " at (" << c.x << ", " << c.y << ")";
    }
}

TEST(DlgExFrameTest, WithoutFramePicturesOnlyCaptionAndClientRemain) {
    const DlgExFrame none{0, 0, 0, 0};
    EXPECT_EQ(DlgExHitTest(none, 300, 200, 150, 100), HTCLIENT);
    EXPECT_EQ(DlgExHitTest(none, 300, 200, 0, 0), HTCLIENT);
    EXPECT_EQ(DlgExHitTest(none, 300, 200, 300, 100), HTRIGHT);  // the edge just outside
}

}  // namespace
