// The key-number editor's list: sorted rows, the first free number, one row
// per camera, consecutive numbers that wrap to free ones, moves that keep
// each row's number, renumbering to the sorted place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/StringUtil.h"
#include "plugins/tvwall/models/CKeyNumberList.h"

static NodeInfo Channel(const std::string& id) {
    NodeInfo node;
    std::memset(&node, 0, sizeof node);
    CopyTextToField(node.id, sizeof node.id, id.c_str());
    CopyTextToField(node.name, sizeof node.name, ("cam " + id).c_str());
    CopyTextToField(node.domainId, sizeof node.domainId, "1000");
    return node;
}

static std::vector<std::string> Listed(const CKeyNumberList& list) {
    std::vector<std::string> rows;
    for (const ST_GUID_KEY_INFO& row : list.Rows())
        rows.push_back(std::to_string(row.uKeyID) + ":" + TextFromField(row.szGuID, sizeof row.szGuID));
    return rows;
}

TEST(KeyNumberList, FirstFreeNumbersAndOneRowPerCamera) {
    CKeyNumberList list;
    EXPECT_EQ(list.FirstFreeNumber(), 1);
    EXPECT_EQ(list.AddChannel(Channel("a"), 5), 0);
    EXPECT_EQ(list.AddChannel(Channel("b"), 2), 0);   // sorted before 5
    EXPECT_EQ(list.AddChannel(Channel("A"), 7), -1);  // the same camera, other case
    EXPECT_EQ(list.AddChannel(Channel("c"), 1000), -1);
    EXPECT_EQ(list.FirstFreeNumber(), 6);
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"2:b", "5:a"}));

    // A device of three channels after 998: 999, then the free numbers from below.
    CKeyNumberList high;
    high.AddChannel(Channel("x"), 1);
    high.AddChannel(Channel("y"), 998);
    EXPECT_EQ(high.AddChannels({Channel("d1"), Channel("d2"), Channel("d3")}), 3);
    EXPECT_EQ(Listed(high), (std::vector<std::string>{"1:x", "2:d2", "3:d3", "998:y", "999:d1"}));

    // Numbers other cameras hold are passed over: with 1, 3 and 998 the device gets 999, 2 and 4.
    CKeyNumberList gaps;
    gaps.AddChannel(Channel("x"), 1);
    gaps.AddChannel(Channel("z"), 3);
    gaps.AddChannel(Channel("y"), 998);
    EXPECT_EQ(gaps.AddChannel(Channel("w"), 3), -1);
    EXPECT_EQ(gaps.AddChannels({Channel("d1"), Channel("d2"), Channel("d3")}), 3);
    EXPECT_EQ(Listed(gaps), (std::vector<std::string>{"1:x", "2:d2", "3:z", "4:d3", "998:y", "999:d1"}));

    // Every number up to the row count taken and 999 used: nothing is free.
    CKeyNumberList full;
    full.AddChannel(Channel("p"), 1);
    full.AddChannel(Channel("q"), 999);
    full.AddChannels({Channel("r")});
    EXPECT_EQ(Listed(full), (std::vector<std::string>{"1:p", "2:r", "999:q"}));
    EXPECT_EQ(full.FirstFreeNumber(), 3);
}

TEST(KeyNumberList, MovesKeepNumbersAndRenumberingSorts) {
    CKeyNumberList list;
    for (const char* id : {"a", "b", "c"}) list.AddChannel(Channel(id), list.FirstFreeNumber());
    EXPECT_TRUE(list.MoveDown(0));
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"1:b", "2:a", "3:c"}));
    EXPECT_FALSE(list.MoveUp(0));
    EXPECT_FALSE(list.MoveDown(2));
    int row = 0;
    EXPECT_FALSE(list.Renumber(row, 3));  // held by c
    EXPECT_FALSE(list.Renumber(row, 1));  // its own
    EXPECT_TRUE(list.Renumber(row, 10));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"2:a", "3:c", "10:b"}));
    EXPECT_TRUE(list.Remove(1));
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"2:a", "10:b"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}
