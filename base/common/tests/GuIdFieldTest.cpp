/*
 * Pins the piece that GetGuIdField cuts out for each field number, on a full channel id and on ids
 * too short to hold it.
 */
#include "common/GuIdField.h"

#include <gtest/gtest.h>

TEST(GuIdField, PiecesOfAChannelId) {
    const std::string id = "3301IPC000000001-AV-1-07";
    struct Case {
        int field;
        const char* expected;
    } cases[] = {
        {0, "330"}, {1, "IPC"}, {2, "3301IPC000000001"}, {3, "3301IPC000000001-AV"}, {4, "1"}, {5, "07"}, {6, "AV"},
        {7, ""},    {-1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetGuIdField(id, c.field), c.expected) << c.field;
}

TEST(GuIdField, ShortIdsGiveWhatRemains) {
    EXPECT_EQ(GetGuIdField("", 5), "");
    EXPECT_EQ(GetGuIdField("", 2), "");
    // Field 1 begins at the fifth character, where the full id has IPC and this one has only EF
    // left.
    EXPECT_EQ(GetGuIdField("ABCDEF", 1), "EF");
    EXPECT_EQ(GetGuIdField("ABCDEF", 4), "");
    EXPECT_EQ(GetGuIdField("ABCDEF", 6), "");
    EXPECT_EQ(GetGuIdField("7", 5), "7");
    EXPECT_EQ(GetGuIdField("ABCDEF", 2), "ABCDEF");
}
