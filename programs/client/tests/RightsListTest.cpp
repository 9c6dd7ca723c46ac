/*
 * Checks how a permission mask becomes a list of its set bit numbers and how one number is found
 * in such a list.
 */
#include <gtest/gtest.h>

#include "client/RightsList.h"

TEST(RightsListTest, ListsTheSetBitsInAscendingOrder) {
    struct Case {
        uint32_t permissions;
        const char* list;
    };
    // 37 is 32 + 4 + 1, so bits 0, 2 and 5 are set.
    for (const Case& item : {Case{0, ""}, Case{37, "0;2;5;"}, Case{0x80000001u, "0;31;"}, Case{0x1C6, "1;2;6;7;8;"}}) {
        std::string list;
        BuildRightsList(item.permissions, list);
        EXPECT_EQ(list, item.list) << item.permissions;
    }
    std::string appended = "x";
    BuildRightsList(2, appended);
    EXPECT_EQ(appended, "x1;");
}

TEST(RightsListTest, FindsARightOnlyAsAWholeNumber) {
    std::string list = "0;2;5;";
    EXPECT_TRUE(HasRight(list, "2"));
    // HasRight edits the caller's string, adding a semicolon in front.
    EXPECT_EQ(list, ";0;2;5;");
    EXPECT_FALSE(HasRight(list, "25"));
    EXPECT_TRUE(HasRight(list, "0"));
    EXPECT_TRUE(HasRight(list, "5"));
    std::string empty;
    for (const char* right : {"0", "1", "31"}) EXPECT_FALSE(HasRight(empty, right));
    EXPECT_EQ(empty, "");
    std::string unterminated = "12;3";
    EXPECT_TRUE(HasRight(unterminated, "3"));
    EXPECT_FALSE(HasRight(unterminated, "2"));
}
