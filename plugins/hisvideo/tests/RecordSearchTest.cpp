// The search panel's plain logic: the check of the operator's choices as a
// table, the query it fills, the channel's play request with its route, the
// storage servers' groups, and where the device tree window is grabbed.
#include <gtest/gtest.h>

#include <cstring>

#include "common/StringUtil.h"
#include "platform/ui/WindowConstants.h"
#include "plugins/hisvideo/models/DevTreeGeometry.h"
#include "plugins/hisvideo/models/RecordSearch.h"

namespace record_search_tests {

// Checks the search panel's rules on plain values, with no window, device or server involved. One
// builder returns a valid device search covering a whole day, and the tests change single fields
// of it to see which message key comes back or what the filled query holds. The remaining tests
// build small zeroed records by hand and compare the joined route, the play request, the clamped
// server lists and the window grips with literal results.
SearchChoices DeviceSearch() {
    SearchChoices c;
    c.channelId = "PU00000000000001-AV-0-01";
    c.storePlace = kStoreOnDevice;
    c.deviceOnline = true;
    c.recordType = 4097;
    c.begin = {2026, 1, 10, 0, 0, 0};
    c.end = {2026, 1, 10, 23, 59, 59};
    c.deviceName = "Gate";
    c.channelName = "Gate 1";
    return c;
}

// Each row starts again from a fresh valid search and spoils it with its own function, so rows do
// not affect one another and can be added in any order. Where a row breaks several rules at once,
// the expected key shows which check runs first.
TEST(RecordSearchTest, ChoicesAreCheckedInTheirOrder) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; a lambda with a
        // capture would not convert and the table would not compile.
        void (*change)(SearchChoices&);
        const char* key;  // "" when the query is filled
        int number;
    } cases[] = {
        {"device search", [](SearchChoices&) {}, "", 0},
        {"no channel", [](SearchChoices& c) { c.channelId.clear(); }, "query_param_err1", 0},
        {"no channel comes before every other fault",
         [](SearchChoices& c) {
             // Three faults at once: no channel, an offline device and an empty time span. Only
             // the channel's key may come back.
             c.channelId.clear();
             c.deviceOnline = false;
             c.begin = c.end;
         },
         "query_param_err1", 0},
        {"offline device", [](SearchChoices& c) { c.deviceOnline = false; }, "query_param_err3", 0},
        {"offline device, storage server",
         [](SearchChoices& c) {
             // The offline state matters only when the recording lies on the device, so with a
             // server and a group chosen this search passes.
             c.deviceOnline = false;
             c.storePlace = kStoreOnServer;
             c.serverId = "MSS-1";
             c.groupId = "HD-1";
         },
         "", 0},
        {"storage server without servers", [](SearchChoices& c) { c.storePlace = kStoreOnServer; }, "query_param_err2",
         0},
        {"storage server without a group",
         [](SearchChoices& c) {
             c.storePlace = kStoreOnServer;
             c.serverId = "MSS-1";
         },
         "query_param_err2", 0},
        {"begin year 1969", [](SearchChoices& c) { c.begin.year = 1969; }, "msg_range", 0},
        {"end year 3001", [](SearchChoices& c) { c.end.year = 3001; }, "msg_range", 0},
        {"begin equals end", [](SearchChoices& c) { c.end = c.begin; }, "msg_time", 0},
        {"begin after end",
         [](SearchChoices& c) {
             // Both times stay on 10 January, so the span runs from 23:00:00 back to 01:59:59.
             c.begin.hour = 23;
             c.end.hour = 1;
         },
         "msg_time", 0},
        {"exactly seven days", [](SearchChoices& c) { c.end = {2026, 1, 17, 0, 0, 0}; }, "", 0},
        {"seven days and a second", [](SearchChoices& c) { c.end = {2026, 1, 17, 0, 0, 1}; }, "msg_timeinterval", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchChoices choices = DeviceSearch();
        c.change(choices);
        ZStoreLogQuery query{};
        // A marker value: a refused search must leave it standing, while a filled query gets -1
        // here, as the next test shows.
        query.sessId = 12345;
        const SearchCheck check = BuildSearchQuery(choices, query);
        EXPECT_EQ(check.messageKey, c.key);
        EXPECT_EQ(check.number, c.number);
        if (!check.Ok()) {
            EXPECT_EQ(query.sessId, 12345) << "a refused search leaves the query alone";
        }
    }
}

TEST(RecordSearchTest, QueryCarriesTheChoices) {
    SearchChoices choices = DeviceSearch();
    ZStoreLogQuery query;
    // Filling the query with junk first proves that the fields checked below are really written,
    // the empty ones included; a zeroed query would hide a forgotten field.
    std::memset(&query, 0x5A, sizeof query);
    ASSERT_TRUE(BuildSearchQuery(choices, query).Ok());
    EXPECT_EQ(query.storeType, 0);
    EXPECT_EQ(query.recType, 4097);
    EXPECT_STREQ(query.mssId, "") << "the server fields stay empty on a device search";
    EXPECT_STREQ(query.hdGroupId, "");
    EXPECT_STREQ(query.begTime, "2026-01-10 00:00:00");
    EXPECT_STREQ(query.endTime, "2026-01-10 23:59:59");
    EXPECT_EQ(query.begNode, 0);
    EXPECT_EQ(query.endNode, 39);
    EXPECT_STREQ(query.puName, "Gate");
    EXPECT_STREQ(query.guName, "Gate 1");
    EXPECT_EQ(query.sessId, -1);

    // The same query is filled a second time, so values left from the device search must be
    // overwritten: the store type goes from 0 to 1 and the empty server fields get their ids.
    choices.storePlace = kStoreOnServer;
    choices.serverId = std::string(40, 'S');  // longer than the field
    choices.groupId = "-1";
    choices.recordType = 16;
    // Of these 70 characters 63 remain, followed by the terminator.
    choices.channelName = std::string(70, 'c');
    ASSERT_TRUE(BuildSearchQuery(choices, query).Ok());
    EXPECT_EQ(query.storeType, 1);
    EXPECT_EQ(query.recType, 16);
    EXPECT_EQ(std::string(query.mssId), std::string(31, 'S')) << "cut with its terminator";
    EXPECT_STREQ(query.hdGroupId, "-1");
    EXPECT_EQ(std::string(query.guName), std::string(63, 'c'));
}

// Starts from a zeroed record, so the route entries are empty until a test copies ids into them.
// The route count is taken as given and need not match the entries, which lets tests pass counts
// that are wrong.
NodeInfo Node(int kind, const char* id, const char* domainId, int routeCount) {
    NodeInfo node{};
    node.kind = kind;
    CopyTextToField(node.id, sizeof node.id, id);
    CopyTextToField(node.domainId, sizeof node.domainId, domainId);
    node.routeCount = routeCount;
    return node;
}

TEST(RecordSearchTest, RouteJoinsTheIdsTheRecordHolds) {
    NodeInfo channel = Node(kNodeVideoChannel, "PU00000000000001-AV-0-01", "3000", 0);
    CopyTextToField(channel.route[0], sizeof channel.route[0], "2000");
    CopyTextToField(channel.route[1], sizeof channel.route[1], "3000");
    struct Case {
        int count;
        const char* route;
    } cases[] = {{0, ""}, {1, "2000"}, {2, "2000\\3000"}, {7, "2000\\3000"}, {-3, ""}};
    // Only the count changes between rows. A count of 7 still gives just the two stored ids, and
    // -3 gives an empty route.
    for (const Case& c : cases) {
        channel.routeCount = c.count;
        EXPECT_EQ(JoinNodeRoute(channel), c.route) << c.count;
    }

    // Ids that fill their fields without a terminator are read only to the fields' end.
    std::memset(channel.route, 'r', sizeof channel.route);
    // The last row left the count at -3, so it has to be set again before the join.
    channel.routeCount = 2;
    EXPECT_EQ(JoinNodeRoute(channel), std::string(32, 'r') + "\\" + std::string(32, 'r'));
}

TEST(RecordSearchTest, PlayRequestOfAChannel) {
    // The device's domain differs from the channel's, so the check on the domain below can tell
    // which of the two was used.
    NodeInfo device = Node(kNodeDevice, "PU00000000000001", "1000", 0);
    NodeInfo channel = Node(kNodeVideoChannel, "PU00000000000001-AV-0-01", "3000", 2);
    CopyTextToField(channel.route[0], sizeof channel.route[0], "2000");
    CopyTextToField(channel.route[1], sizeof channel.route[1], "3000");
    const ZPlayChannelInfo play = ChannelPlayRequest(device, channel);
    EXPECT_EQ(play.connectMode, 2u);
    EXPECT_STREQ(play.deviceId, "PU00000000000001");
    EXPECT_STREQ(play.domainId, "3000") << "the channel's domain";
    EXPECT_STREQ(play.channelId, "PU00000000000001-AV-0-01");
    EXPECT_STREQ(play.domainRoute, "2000\\3000");
    EXPECT_STREQ(play.url, "");
    EXPECT_EQ(play.recordType, 0);
}

TEST(RecordSearchTest, ServerGroupsAreClampedToTheRecord) {
    // The count comes from the record and may be out of range: 9 is cut to 3 and -1 becomes 0.
    ZGuMssList list{};
    list.count = 9;
    EXPECT_EQ(ServerCount(list), 3);
    list.count = -1;
    EXPECT_EQ(ServerCount(list), 0);

    ZMssEntry server{};
    EXPECT_EQ(HardDiskGroups(server), std::vector<std::string>{"-1"}) << "no groups: the default group";
    // The count claims 12 groups while five are filled in; the result must stop after those five.
    server.hdGroupCount = 12;
    for (int i = 0; i < 5; ++i) CopyTextToField(server.hdGroupIds[i], 32, ("HD-" + std::to_string(i)).c_str());
    EXPECT_EQ(HardDiskGroups(server), (std::vector<std::string>{"HD-0", "HD-1", "HD-2", "HD-3", "HD-4"}));
}

TEST(RecordSearchTest, TreeWindowGrips) {
    // A window of 200 x 300 with a caption of 24.
    struct Case {
        // Positions are relative to the window, so the last column is 199 and the last row 299.
        // The left grip covers columns 0 to 2, and column 3 is already client area.
        int x, y;
        // A maximised window has no sizing grips: the left edge counts as client area and the top
        // edge as caption.
        bool maximised;
        int hit;
    } cases[] = {
        {0, 150, false, HTLEFT},          {2, 150, false, HTLEFT},     {3, 150, false, HTCLIENT},
        {199, 150, false, HTRIGHT},       {100, 0, false, HTTOP},      {100, 299, false, HTBOTTOM},
        {1, 1, false, HTTOPLEFT},         {198, 1, false, HTTOPRIGHT}, {0, 298, false, HTBOTTOMLEFT},
        {199, 299, false, HTBOTTOMRIGHT}, {100, 10, false, HTCAPTION}, {0, 150, true, HTCLIENT},
        {100, 0, true, HTCAPTION},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DevTreeHitTest(200, 300, 24, c.x, c.y, c.maximised), c.hit) << c.x << "," << c.y;
}

}  // namespace record_search_tests
