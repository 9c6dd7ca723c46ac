// Text in the colours the system leaves open stays readable: 4.5:1 or better
// on every ground it is drawn on.
#include "palette/Palette.h"

#include <gtest/gtest.h>

namespace {

TEST(Palette, ContrastRatioFollowsTheDefinition) {
    EXPECT_NEAR(ContrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(RGB(255, 255, 255), RGB(0, 0, 0)), 21.0, 1e-9);  // either order
    EXPECT_NEAR(ContrastRatio(RGB(92, 132, 255), RGB(92, 132, 255)), 1.0, 1e-9);
    // Mid grey on white: the classic 4.5:1 boundary lies between these two.
    EXPECT_GT(ContrastRatio(RGB(118, 118, 118), RGB(255, 255, 255)), 4.5);
    // Grey 118 comes to about 4.54 and grey 119 to about 4.48, so a small error in the luminance
    // curve would push one of them over the line.
    EXPECT_LT(ContrastRatio(RGB(119, 119, 119), RGB(255, 255, 255)), 4.5);
}

TEST(Palette, ChosenTextColoursKeepFourAndAHalfToOne) {
    struct Pair {
        const char* name;
        COLORREF text;
        COLORREF ground;
    };
    // Each entry is one text colour on one ground. A colour put to use on a further ground needs
    // its own entry, since the test knows only the pairs listed.
    const Pair pairs[] = {
        {"window text on the window face", Palette::kWindowText, Palette::kWindowFace},
        {"good state on the window face", Palette::kStatusGood, Palette::kWindowFace},
        {"warning on the window face", Palette::kStatusWarning, Palette::kWindowFace},
        {"error on the window face", Palette::kStatusError, Palette::kWindowFace},
        {"inactive on the window face", Palette::kStatusInactive, Palette::kWindowFace},
        {"good state in a list", Palette::kStatusGood, Palette::kListFace},
        {"warning in a list", Palette::kStatusWarning, Palette::kListFace},
        {"error in a list", Palette::kStatusError, Palette::kListFace},
        {"inactive in a list", Palette::kStatusInactive, Palette::kListFace},
        {"good state on the header", Palette::kStatusGood, Palette::kHeaderFace},
        {"error on the header", Palette::kStatusError, Palette::kHeaderFace},
    };
    for (const Pair& pair : pairs) {
        // EXPECT lets the loop go on, so one run reports every pair that falls short, and the name
        // tells which.
        EXPECT_GE(ContrastRatio(pair.text, pair.ground), 4.5) << pair.name;
    }
}

}  // namespace
