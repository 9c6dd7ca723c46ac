// Which context menu each tree node and favourite gets.
#include <gtest/gtest.h>

#include <cstring>

#include "plugins/rtvideo/organ/OrganMenus.h"

namespace {

NodeInfo Node(int kind, const char* domain, int level = 0) {
    // Fields not set below stay zero, so a test row depends only on kind, domain and level.
    NodeInfo node{};
    node.kind = kind;
    std::strcpy(node.domainId, domain);
    node.streamLevel = level;
    return node;
}

// Entries with id 0 are kept, so their number and position are compared along with the commands.
std::vector<UINT> Ids(const std::vector<OrganMenuItem>& items) {
    std::vector<UINT> ids;
    for (const OrganMenuItem& item : items) ids.push_back(item.id);
    return ids;
}

// Gives 0 when nothing is checked. A second checked item fails the test here, and the later id is
// the one returned.
UINT Checked(const std::vector<OrganMenuItem>& items) {
    UINT checked = 0;
    for (const OrganMenuItem& item : items) {
        if (item.checked) {
            EXPECT_EQ(checked, 0u) << "two checked items";
            checked = item.id;
        }
    }
    return checked;
}

}  // namespace

TEST(OrganMenusTest, TreeMenusByKindAndDomain) {
    struct Case {
        int kind;
        const char* domain;
        std::vector<UINT> ids;
    };
    // The local domain passed to TreeMenuItems below is "1000", which makes "2000" the foreign
    // one. For a video channel that removes the last two of nine entries; for an alarm output it
    // leaves no menu at all.
    const Case cases[] = {
        {kNodeDevice, "1000", {IDM_DEV_PARAM, IDM_FAVORITE_DEV}},
        {kNodeVideoChannel,
         "1000",
         {IDM_VIDEO_PARAM, IDM_FAVORITE_AV, 0, IDM_CODESTREAM_MAIN, IDM_CODESTREAM_SUB_FIRST, IDM_CODESTREAM_SUB_SECOND,
          IDM_CODESTREAM_ADAPTIVE, 0, IDM_PLAY_VIDEO}},
        // A channel of a foreign domain offers no direct play.
        {kNodeVideoChannel,
         "2000",
         {IDM_VIDEO_PARAM, IDM_FAVORITE_AV, 0, IDM_CODESTREAM_MAIN, IDM_CODESTREAM_SUB_FIRST, IDM_CODESTREAM_SUB_SECOND,
          IDM_CODESTREAM_ADAPTIVE}},
        {kNodeAlarmInput, "2000", {IDM_ALARM_PARAM}},
        {kNodeAlarmOutput, "1000", {IDM_TRIGGER_IO}},
        {kNodeAlarmOutput, "2000", {}},
        {kNodeArea, "1000", {}},
        {kNodeDomain, "1000", {}},
    };
    for (const Case& c : cases) {
        // Adds the row's kind and domain to a failure message, since all rows share one assertion.
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " domain " << c.domain);
        EXPECT_EQ(Ids(TreeMenuItems(Node(c.kind, c.domain), "1000")), c.ids);
    }
}

TEST(OrganMenusTest, TheChannelsLevelIsChecked) {
    // Level 5 matches no stream item, so nothing is checked and the expected id is 0.
    const std::pair<int, UINT> cases[] = {{0, IDM_CODESTREAM_MAIN},
                                          {1, IDM_CODESTREAM_SUB_FIRST},
                                          {2, IDM_CODESTREAM_SUB_SECOND},
                                          {8, IDM_CODESTREAM_ADAPTIVE},
                                          {5, 0}};
    for (const auto& [level, id] : cases) {
        EXPECT_EQ(Checked(TreeMenuItems(Node(kNodeVideoChannel, "1000", level), "1000")), id) << level;
        // Checks the way back from command to level: 2 gives IDM_CODESTREAM_SUB_SECOND, which
        // gives 2 again. For the row with level 5 the id is 0, and that must yield -1.
        EXPECT_EQ(StreamLevelOfCommand(id), id ? level : -1);
    }
}

TEST(OrganMenusTest, FavoriteMenusByKind) {
    // One item serves all the cases, so fields set for an earlier case carry over to the later
    // ones.
    FavoriteItem item{};
    item.type = kFavoriteRoot;
    EXPECT_EQ(Ids(FavoriteMenuItems(item, "1000")), (std::vector<UINT>{IDM_FAVORITE_DEL}));
    item.type = kFavoriteDevice;
    EXPECT_EQ(Ids(FavoriteMenuItems(item, "1000")), (std::vector<UINT>{IDM_DEV_PARAM, IDM_FAVORITE_DEL}));
    item.type = kFavoriteChannel;
    item.streamLevel = 2;
    // The same domain as the second argument, so direct play is offered and comes last.
    std::strcpy(item.domainID, "1000");
    auto items = FavoriteMenuItems(item, "1000");
    EXPECT_EQ(items.back().id, IDM_PLAY_VIDEO);
    EXPECT_EQ(Checked(items), IDM_CODESTREAM_SUB_SECOND);
    std::strcpy(item.domainID, "2000");
    // In a foreign domain the play entry is gone, which leaves the adaptive stream as the last
    // item.
    EXPECT_EQ(FavoriteMenuItems(item, "1000").back().id, IDM_CODESTREAM_ADAPTIVE);
    // A type that matches no known kind gets an empty menu, even with the channel's other fields
    // still filled in.
    item.type = 'x';
    EXPECT_TRUE(FavoriteMenuItems(item, "1000").empty());
}
