/*
 * Checks that RGB puts red in the lowest byte (235 is EB) and that RECT and POINT keep their
 * sizes.
 */
#include "common/WinTypes.h"

#include <gtest/gtest.h>

TEST(WinTypes, ColourBytesComeBackInTheirPlaces) {
    constexpr COLORREF face = RGB(235, 236, 237);
    EXPECT_EQ(face, 0x00EDECEBu);
    EXPECT_EQ(GetRValue(face), 235);
    EXPECT_EQ(GetGValue(face), 236);
    EXPECT_EQ(GetBValue(face), 237);
    static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8, "records that cross the wire keep their size");
}
