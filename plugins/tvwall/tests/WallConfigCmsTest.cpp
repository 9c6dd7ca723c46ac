// The wall's CMS client against the simulated CMS: every request family, the
// result-code rules, paging, the commands the simulator applies and the
// notices it pushes back; the requests sent are well-formed XML (xmllint).
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/tests/RecordingWallSink.h"
#include "plugins/tvwall/tests/WallChannelNode.h"
#include "tests/support/cms/ChannelTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/ConnectedChannel.h"
#include "tests/support/cms/SimWallStore.h"

namespace {

// The braces zero whatever is not set here, so the name is empty and the place is 0. The mode goes
// into divisionId, the split the requests report for the screen.
ST_SCREEN_INFO Screen(int twId, int id, int mode) {
    ST_SCREEN_INFO screen{};
    screen.twId = twId;
    screen.id = id;
    screen.divisionId = mode;
    screen.onlineState = 1;
    return screen;
}

// Keeps the message's own order and any repeated name, so comparing the result with a list catches
// a missing, an extra and a misplaced field alike.
std::vector<std::string> FieldNames(const cmssim::SimMessage& message) {
    std::vector<std::string> names;
    for (const cmssim::SimElement& field : message.Fields().Children()) names.push_back(field.Name());
    return names;
}

}  // namespace

// Runs one CWallConfig over a real command channel to a simulator started for each test. Requests
// are checked in the simulator, the state they change in the store, and the callbacks they cause
// in the sink.
class WallConfigCmsTest : public ::testing::Test {
protected:
    // The simulator must listen before the channel connects. The macro around ConnectChannel is
    // needed because a failed ASSERT inside a helper leaves just the helper; without it the set-up
    // would go on with a null channel.
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        ASSERT_NO_FATAL_FAILURE(ConnectChannel(sim, channel));
        config.Attach(channel, "session-9", "1000");
        config.SetUser("operator");
        config.InitWallRoot("Walls");
        config.InitTourRoot("Tours");
        config.InitGroupRoot("Groups");
    }
    // Also runs after a failed set-up, when the channel may still be null. The client is detached
    // while the channel's reference is still held.
    void TearDown() override {
        config.Detach();
        if (channel) channel->Release();
    }
    // A type that was never sent gives an empty message, so a check on one of its fields fails
    // instead of reading past the list. The message is returned by value: keep it in a variable
    // before taking a pointer to one of its elements.
    cmssim::SimMessage Last(const char* type) {
        std::vector<cmssim::SimRequest> sent = sim.RequestsOfType(type);
        return sent.empty() ? cmssim::SimMessage() : sent.back().message;
    }

    // Declaration order matters: the store is built on the simulator and the client on the sink,
    // and the members are destroyed in reverse, so neither outlives what it refers to.
    cmssim::CmsSimulator sim;
    cmssim::SimWallStore store{sim};
    IZevoCommand* channel = nullptr;
    RecordingWallSink sink;
    CWallConfig config{sink};
};

TEST_F(WallConfigCmsTest, FortyFiveWallsArriveInThreePagesInAnswerOrder) {
    store.Generate(45, 0, 0);
    ASSERT_EQ(config.LoadWalls(), 0);
    std::vector<cmssim::SimRequest> pages = sim.RequestsOfType("GetTw");
    ASSERT_EQ(pages.size(), 3u);
    // The start rows are 0, 20 and 40. The third page brings the last 5 of the 45 walls, and no
    // fourth request follows because the announced total is reached.
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].message.Field("startRow").value_or(""), std::to_string(20 * i));
        EXPECT_EQ(pages[i].message.Field("pageSize").value_or(""), "20");
        EXPECT_EQ(pages[i].message.Field("sessionId").value_or(""), "session-9");
    }
    std::vector<WallTree::Node*> walls;
    // The children come in the order they were added, so the first and the last name show that the
    // pages were joined without reordering.
    WallTree::CollectChildren(config.Walls().Root(), walls);
    ASSERT_EQ(walls.size(), 45u);
    EXPECT_STREQ(walls.front()->record.name, "Wall 1");
    EXPECT_STREQ(walls.back()->record.name, "Wall 45");
    EXPECT_EQ(config.Walls().Find(45)->record.id, 45);
}

// At 20 rows a page, a total of 1000000 would mean 50000 requests. The empty page ends the loop
// after one, and the load still counts as a success.
TEST_F(WallConfigCmsTest, PagingEndsOnAPageWithoutRows) {
    // A total the pages never reach would otherwise ask page after page.
    cmssim::SimMessage answer("GetTwResponse");
    answer.Add("resultCode", 0);
    answer.Add("totalCount", 1000000);
    answer.Add("twList");
    sim.SetAnswer("GetTw", answer);
    ASSERT_EQ(config.LoadWalls(), 0);
    EXPECT_EQ(sim.RequestsOfType("GetTw").size(), 1u);
}

// A list cut short is no error: each load returns 0, and ListIncomplete() is what tells the caller
// that the announced total was not reached.
TEST_F(WallConfigCmsTest, ACmsThatOverAnnouncesOrIgnoresStartRowEndsEveryListAsIncomplete) {
    store.LoadSample(nullptr);
    store.Generate(45, 0, 0);
    struct Case {
        const char* type;
        std::function<int()> load;
        long long announce;
        bool ignoreStartRow;
        // The expected number of requests, counting the last one, which brings nothing new. For
        // the 45 walls that is start rows 0, 20, 40 and then the empty page.
        size_t pages;
    };
    const Case cases[] = {
        // 45 walls, then an empty page where INT_MAX more were announced.
        {"GetTw", [this] { return config.LoadWalls(); }, INT_MAX, false, 4},
        // The same first page again brings nothing new.
        {"GetTw", [this] { return config.LoadWalls(); }, 2000000000LL, true, 2},
        {"GetScreens", [this] { return config.LoadScreens(1); }, 2000000000LL, true, 2},
        {"GetTour", [this] { return config.LoadTours(); }, INT_MAX, true, 2},
        {"GetGroup", [this] { return config.LoadGroups(); }, 2000000000LL, true, 2},
        {"QueryUserGuids",
         [this] {
             // The vector is new for each load. The repeated page holds the same three entries
             // again, so 6 here would mean that duplicates were appended.
             std::vector<ST_GUID_KEY_INFO> keys;
             const int result = config.LoadUserGuids(keys);
             EXPECT_EQ(keys.size(), 3u) << "each key number once";
             return result;
         },
         INT_MAX, true, 2},
    };
    std::vector<ST_GUID_KEY_INFO> keys(3);
    for (size_t i = 0; i < keys.size(); ++i) {
        std::snprintf(keys[i].szGuID, sizeof keys[i].szGuID, "PU%016zu-AV-0-01", i);
        keys[i].uKeyID = static_cast<uint32_t>(i + 1);
    }
    // Stored before the loop so that the key number case has rows to repeat; without rows the
    // first page would be empty and end the read after one request.
    ASSERT_EQ(config.SaveUserGuids(keys).result, 0);
    for (const Case& c : cases) {
        // GetTw has two cases, so the request log must be emptied or the second would count the
        // first one's pages too.
        sim.ClearRequests();
        sim.SetPagingFault(c.type, {"totalCount", c.announce, c.ignoreStartRow});
        // The load has to run before ListIncomplete() is asked, because the flag describes the
        // latest load.
        EXPECT_EQ(c.load(), 0) << c.type;
        EXPECT_EQ(sim.RequestsOfType(c.type).size(), c.pages) << c.type;
        EXPECT_TRUE(config.ListIncomplete()) << c.type;
    }
    // An honest list is complete again.
    sim.SetPagingFault("GetTour", {});
    // The flag was left true by the cases above, so this also shows that a complete load resets
    // it.
    ASSERT_EQ(config.LoadTours(), 0);
    EXPECT_FALSE(config.ListIncomplete());
}

// Each list stops at the cap that fits what it holds: a wall's screens at
// 256, a user's key numbers at 999 (they run 1..999); a list that fits is whole.
TEST_F(WallConfigCmsTest, AWallsScreensAndTheKeyNumbersStopAtTheirCaps) {
    // Ids are spaced by 10000 to stay unique across walls: wall 1 gets 10000 to 10255 and wall 2
    // gets 20000 to 20299.
    auto screens = [this](int wall, int count) {
        for (int s = 0; s < count; ++s) {
            cmssim::SimWallScreen screen;
            screen.id = wall * 10000 + s;
            screen.twId = wall;
            screen.name = "S" + std::to_string(s);
            screen.length = screen.width = 0.01;
            store.AddScreen(screen);
        }
    };
    // Exactly the cap and 44 more than it: 256 screens must count as complete, 300 as cut.
    screens(1, kWallScreenCap);
    screens(2, kWallScreenCap + 44);
    // 999 + 201 gives the 1200 key numbers of the last case.
    std::vector<ST_GUID_KEY_INFO> keys(kUserGuidCap + 201);
    for (size_t i = 0; i < keys.size(); ++i) {
        std::snprintf(keys[i].szGuID, sizeof keys[i].szGuID, "PU%016zu-AV-0-01", i);
        keys[i].uKeyID = static_cast<uint32_t>(i + 1);
    }
    ASSERT_EQ(config.SaveUserGuids(keys).result, 0);
    struct Case {
        const char* what;
        std::function<size_t()> load;
        size_t rows;
        bool incomplete;
    };
    // A screen load is measured by the sink's lines, one for each screen taken. A failed load
    // gives 0 rows, which fails the row check below.
    const Case cases[] = {
        {"a wall of 256", [this] { return config.LoadScreens(1) == 0 ? sink.Lines().size() : 0; }, 256, false},
        {"a wall of 300", [this] { return config.LoadScreens(2) == 0 ? sink.Lines().size() : 0; }, 256, true},
        {"1200 key numbers",
         [this] {
             std::vector<ST_GUID_KEY_INFO> read;
             return config.LoadUserGuids(read) == 0 ? read.size() : 0;
         },
         999, true},
    };
    for (const Case& c : cases) {
        // Without this the second wall's count would include the first wall's 256 lines.
        sink.Clear();
        EXPECT_EQ(c.load(), c.rows) << c.what;
        EXPECT_EQ(config.ListIncomplete(), c.incomplete) << c.what;
    }
}

// Wall 1 of the sample is a grid of three by three monitors, so its places are multiples of a
// third.
TEST_F(WallConfigCmsTest, ScreensToursAndGroupsOfTheSample) {
    store.LoadSample(nullptr);
    ASSERT_EQ(config.LoadScreens(1), 0);
    std::vector<std::string> lines = sink.Lines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "screen 101 num 11 name Monitor 1 wall 1 mode 2 online 1 minor 0 at 0 0 0.333333 0.333333");
    // The ninth monitor sits in the third column and third row, so its corner is at two thirds
    // both ways.
    EXPECT_EQ(lines[8],
              "screen 109 num 19 name Monitor 9 wall 1 mode 2 online 0 minor 0 at 0.666667 0.666667 0.333333 0.333333");

    ASSERT_EQ(config.LoadTours(), 0);
    ASSERT_EQ(config.LoadGroups(), 0);
    std::vector<TourTree::Node*> tours;
    TourTree::CollectChildren(config.Tours().Root(), tours);
    ASSERT_EQ(tours.size(), 2u);
    EXPECT_EQ(tours[0]->record.tourNum, 1);
    EXPECT_EQ(tours[1]->record.tourNum, 0);  // no "tourNum" in the answer
    std::vector<GroupTree::Node*> groups;
    GroupTree::CollectChildren(config.Groups().Root(), groups);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[2]->record.twId, 2);
    EXPECT_STREQ(groups[2]->record.name, "Lobby cameras");
}

// Tells required fields from optional ones. A missing screenNum becomes 0 and the screen is kept;
// a missing puMinorType drops the screen but not the rest of the list.
TEST_F(WallConfigCmsTest, ListEntriesLackingARequiredFieldAreSkipped) {
    cmssim::SimMessage answer("GetScreensResponse");
    answer.Add("resultCode", 0);
    answer.Add("totalCount", 3);
    cmssim::SimElement& list = answer.Add("screens");
    // Adds one row straight into the answer's list, so the rows must be in place before the answer
    // is given to the simulator.
    auto add = [&list](int id, bool withNumber, bool withMinor) {
        cmssim::SimElement& screen = list.Add("screen");
        screen.Add("id", id);
        if (withNumber) screen.Add("screenNum", 5);
        screen.Add("screenName", "S");
        screen.Add("onlineState", 1);
        for (const char* name : {"coordinateX", "coordinateY", "length", "width"}) screen.Add(name, "0.5");
        if (withMinor) screen.Add("puMinorType", 1);
    };
    add(1, true, true);
    add(2, false, true);  // no keyboard number: taken with 0
    add(3, true, false);  // no decoder type: skipped
    sim.SetAnswer("GetScreens", answer);
    ASSERT_EQ(config.LoadScreens(7), 0);
    std::vector<std::string> lines = sink.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The first 19 characters reach to the end of "name", which covers the id and the number and
    // leaves the other fields out of the comparison.
    EXPECT_EQ(lines[0].substr(0, 19), "screen 1 num 5 name");
    EXPECT_EQ(lines[1].substr(0, 19), "screen 2 num 0 name");
}

// Fractions a hostile CMS may give: NaN and infinities drop the screen, numbers
// past the wall are held to [0, 1] (under the sanitizers no cast overflows).
TEST_F(WallConfigCmsTest, ScreensWithFractionsOutsideTheWallAreHeldOrDropped) {
    // Each row is coordinateX, coordinateY, length, width. The first and last rows hold finite
    // values outside the range; the four between have one value that is not finite, each in a
    // different field, so that all four fields are checked for it.
    const std::vector<std::vector<const char*>> fractions = {
        {"1e30", "-1e30", "1e30", "0.25"}, {"nan", "0", "0.5", "0.5"}, {"0", "inf", "0.5", "0.5"},
        {"0", "0", "-inf", "0.5"},         {"0", "0", "0.5", "-nan"},  {"0.5", "2", "-0.5", "1.5"},
    };
    cmssim::SimMessage answer("GetScreensResponse");
    answer.Add("resultCode", 0);
    answer.Add("totalCount", static_cast<int>(fractions.size()));
    cmssim::SimElement& list = answer.Add("screens");
    int id = 0;
    for (const std::vector<const char*>& place : fractions) {
        cmssim::SimElement& screen = list.Add("screen");
        // Ids count from 1, so screens 1 and 6 in the results are the first and the last row
        // above.
        screen.Add("id", ++id);
        screen.Add("screenNum", id);
        screen.Add("screenName", "S");
        screen.Add("onlineState", 1);
        const char* names[] = {"coordinateX", "coordinateY", "length", "width"};
        for (int i = 0; i < 4; ++i) screen.Add(names[i], place[i]);
        screen.Add("puMinorType", 1);
    }
    sim.SetAnswer("GetScreens", answer);
    ASSERT_EQ(config.LoadScreens(7), 0);
    std::vector<std::string> lines = sink.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("screen 1 "), std::string::npos);
    // 1e30 is held to 1 and -1e30 to 0, while 0.25 passes unchanged. Each value is limited on its
    // own: the length stays 1 although the screen starts at x 1.
    EXPECT_NE(lines[0].find(" at 1 0 1 0.25"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("screen 6 "), std::string::npos);
    // 0.5 stays, 2 becomes 1, -0.5 becomes 0 and 1.5 becomes 1. A length of 0 does not drop the
    // screen.
    EXPECT_NE(lines[1].find(" at 0.5 1 0 1"), std::string::npos) << lines[1];
}

// Calls the operations one after another and ignores their results, since what matters here is the
// requests that went out. Those are then compared field by field and run through an XML parser.
TEST_F(WallConfigCmsTest, RequestsCarryTheirFieldsInOrderAndAreWellFormed) {
    store.LoadSample(nullptr);
    int total = 0;
    ST_GUID_KEY_INFO key{};
    ST_SCREEN_KEY_INFO screenKey{};
    WallKeyPair pair{};
    int mode = 0;
    std::vector<ST_GUID_KEY_INFO> guids;
    const ST_SCREEN_INFO screen = Screen(1, 101, 4);
    config.GetTw(0, total);
    config.GetScreens(1, 0, total);
    config.GetScreenState(1, 101, 0, 0);
    // Reads the split mode from a GetScreenState answer too, so the last request of that type, the
    // one compared below, comes from this call.
    config.GetScreenSpliteMode(1, 101, mode);
    // The name holds the characters XML must escape, and the route has two domains, so both
    // escaping and nested elements are exercised.
    config.SendTWRequest(WallChannel("PU00000000000001-AV-0-01", "Gate <&> camera", 1, {"D1", "D2"}), screen, 3);
    config.FullScreen(screen, 3);
    config.ExitFullScreen(1, 101);
    config.SendChangeSpliteMode(1, 101, 5);
    config.ClearDivision(1, 101, -1, 1);
    config.GetTour(0, total);
    config.SendTourPlay(1, screen, 2);
    config.SendTourStop(1);
    config.GetGroup(0, total);
    config.SendGroupPlay(1);
    config.SendGroupStop(1);
    config.QueryGuid(1, key);
    config.QueryScreenID(11, screenKey);
    config.QueryUserGuids(0, total, guids);
    config.SetUserGuids(true, &key, 1);
    config.SetScreenNum(ST_SCREEN_KEY_INFO{12, 101, 1});
    config.QueryTourID(1, pair);
    config.SetTourNum(WallKeyPair{1, 4});
    config.QueryGroupID(1, pair);
    config.SetGroupNum(WallKeyPair{1, 6});

    // Request type against its field names in sending order. The vectors are compared whole, so a
    // new, dropped or moved field in a request has to be matched here.
    const std::vector<std::pair<const char*, std::vector<std::string>>> expected = {
        {"GetTw", {"sessionId", "pageSize", "startRow"}},
        {"GetScreens", {"sessionId", "pageSize", "startRow", "twId"}},
        {"GetScreenState", {"sessionId", "twId", "screenId"}},
        {"TwRunStep",
         {"sessionId", "twId", "screenId", "divisionId", "divisionNum", "encoderName", "guId", "domainId",
          "domainNode"}},
        {"FullScreen", {"sessionId", "twId", "screenId", "divisionId", "divisionNum"}},
        {"ExitFullScreen", {"sessionId", "twId", "screenId"}},
        {"ChangeDivisionMode", {"sessionId", "twId", "screenId", "divisionId"}},
        {"ClearDivision", {"sessionId", "twId", "screenId", "divisionNum", "operateMode"}},
        {"GetTour", {"sessionId", "pageSize", "startRow"}},
        {"TwRunTour", {"sessionId", "tourId", "twId", "screenId", "divisionId", "divisionNum"}},
        {"TwStopTour", {"sessionId", "tourId"}},
        {"GetGroup", {"sessionId", "pageSize", "startRow"}},
        {"TwRunGroup", {"sessionId", "groupId"}},
        {"TwStopGroup", {"sessionId", "groupId"}},
        {"QueryGuid", {"sessionId", "cuDomain", "user", "guNum"}},
        {"QueryScreenID", {"sessionId", "cuDomain", "user", "screenNum"}},
        {"QueryUserGuids", {"sessionId", "cuDomain", "user", "reqNum", "startRow"}},
        {"SetUserGuids", {"sessionId", "cuDomain", "user", "firstReq", "guList"}},
        {"SetScreenNum", {"sessionId", "cuDomain", "user", "screenID", "screenNum"}},
        {"QueryTourID", {"sessionId", "cuDomain", "user", "tourNum"}},
        {"SetTourNum", {"sessionId", "cuDomain", "user", "tourID", "tourNum"}},
        {"QueryGroupID", {"sessionId", "cuDomain", "user", "groupNum"}},
        {"SetGroupNum", {"sessionId", "cuDomain", "user", "groupID", "groupNum"}},
    };
    for (const auto& each : expected) {
        std::vector<cmssim::SimRequest> sent = sim.RequestsOfType(each.first);
        // Stops the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(sent.empty()) << each.first;
        EXPECT_EQ(FieldNames(sent.back().message), each.second) << each.first;
    }
    EXPECT_EQ(Last("QueryGuid").Field("user").value_or(""), "operator");
    EXPECT_EQ(Last("QueryGuid").Field("cuDomain").value_or(""), "1000");
    // The simulator has parsed the request, so the name must come back unescaped and exactly as it
    // was given.
    EXPECT_EQ(Last("TwRunStep").Field("encoderName").value_or(""), "Gate <&> camera");
    const cmssim::SimMessage step = Last("TwRunStep");
    const cmssim::SimElement* route = step.Fields().Child("domainNode");
    ASSERT_NE(route, nullptr);
    // The count attribute and the child elements are written separately, so both are checked.
    EXPECT_EQ(route->Attribute("count").value_or(""), "2");
    ASSERT_EQ(route->Children().size(), 2u);
    EXPECT_EQ(route->Children()[0].Text(), "D1");
    EXPECT_EQ(route->Children()[1].Text(), "D2");

    // The shell returns nonzero when the tool is not found. FAIL() then ends the test, so a
    // machine without xmllint shows a failure rather than a pass that checked nothing.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        FAIL() << "xmllint is missing: install the Debian package libxml2-utils";
    const std::string path = ::testing::TempDir() + "wall_request.xml";
    // Goes through all requests sent, not just the last of each type. With --noout the parser
    // prints no document, and exit code 0 means that the body is well-formed.
    for (const cmssim::SimRequest& request : sim.Requests()) {
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before xmllint opens it.
        std::ofstream(path, std::ios::trunc) << request.body;
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()), 0)
            << request.message.Type() << ": " << request.body;
    }
    std::remove(path.c_str());
}

// A channel name the CMS gave with control characters and UTF-8 cut inside a
// character goes back out in well-formed requests; the ids stay as they were.
TEST_F(WallConfigCmsTest, RequestsStayWellFormedWhateverTheNamesCarry) {
    store.LoadSample(nullptr);
    const ST_SCREEN_INFO screen = Screen(1, 101, 4);
    // 0x01 and 0x1b are not allowed in XML 1.0, and 0xE8 0xA7 are the first two bytes of a
    // three-byte UTF-8 character. The space after \x1b matters: a hex escape takes in all hex
    // digits that follow, so a "c" directly behind it would become part of it.
    config.SendTWRequest(WallChannel("PU00000000000001-AV-1-01", "Gate\x01\x1b camera \xE8\xA7", 1, {"D\x02"}), screen,
                         3);
    ST_GUID_KEY_INFO key{};
    // The largest 32-bit value; sent through a signed conversion it would read -1.
    key.uKeyID = 4294967295u;
    CopyTextToField(key.szGuID, sizeof key.szGuID, "PU00000000000002-AV-0-02");
    // Unlike 0x01, 0x7f is a legal XML 1.0 character, so it has to arrive unchanged.
    CopyTextToField(key.domain, sizeof key.domain, "1000\x7f");
    config.SetUserGuids(true, &key, 1);

    const cmssim::SimMessage step = Last("TwRunStep");
    // The control characters are dropped and the cut character becomes one U+FFFD, the bytes EF BF
    // BD, not one for each stray byte.
    EXPECT_EQ(step.Field("encoderName").value_or(""), "Gate camera \xEF\xBF\xBD");
    EXPECT_EQ(step.Field("guId").value_or(""), "PU00000000000001-AV-1-01");
    const cmssim::SimMessage guids = Last("SetUserGuids");
    const cmssim::SimElement* gu = guids.Fields().Child("guList");
    ASSERT_NE(gu, nullptr);
    ASSERT_EQ(gu->Children().size(), 1u);
    // Refers into the local copy "guids", which has to stay alive for the checks below.
    const cmssim::SimElement& entry = gu->Children()[0];
    ASSERT_NE(entry.Child("guid"), nullptr);
    EXPECT_EQ(entry.Child("guid")->Text(), "PU00000000000002-AV-0-02");
    EXPECT_EQ(entry.Child("domain")->Text(), "1000\x7f");
    EXPECT_EQ(entry.Child("guNum")->Text(), "4294967295");

    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        FAIL() << "xmllint is missing: install the Debian package libxml2-utils";
    const std::string path = ::testing::TempDir() + "wall_named_request.xml";
    for (const char* type : {"TwRunStep", "SetUserGuids"}) {
        std::vector<cmssim::SimRequest> sent = sim.RequestsOfType(type);
        ASSERT_FALSE(sent.empty()) << type;
        std::ofstream(path, std::ios::trunc) << sent.back().body;
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()), 0) << sent.back().body;
    }
    std::remove(path.c_str());
}

// The stream level has no field of its own in TwRunStep; it replaces the number after "AV-" in the
// camera id.
TEST_F(WallConfigCmsTest, StreamLevelTravelsInTheGuIdAndTheRouteMayBeEmpty) {
    store.LoadSample(nullptr);
    const ST_SCREEN_INFO screen = Screen(1, 101, 4);
    // Level against the id expected. The id passed in always has 3 in that place: levels 2 and 1
    // replace it with their own number, and level 8 gives 0.
    const std::vector<std::pair<int, std::string>> cases = {
        {2, "PU00000000000001-AV-2-01"}, {8, "PU00000000000001-AV-0-01"}, {1, "PU00000000000001-AV-1-01"}};
    for (const auto& each : cases) {
        ASSERT_EQ(config.SendTWRequest(WallChannel("PU00000000000001-AV-3-01", "Gate", each.first), screen, 0), 0);
        EXPECT_EQ(Last("TwRunStep").Field("guId").value_or(""), each.second) << each.first;
        // All three cases play on cell 0, so each id overwrites the one before and the store shows
        // the latest.
        EXPECT_EQ(store.Screen(101).cells.at(0).guId, each.second);
    }
    const cmssim::SimMessage step = Last("TwRunStep");
    const cmssim::SimElement* route = step.Fields().Child("domainNode");
    ASSERT_NE(route, nullptr);
    // WallChannel() was called without a route, and the element is still sent, with a count of 0
    // and no children.
    EXPECT_EQ(route->Attribute("count").value_or(""), "0");
    EXPECT_TRUE(route->Children().empty());
}

// Follows one screen through play, full screen, split change, clear, tour and group. The steps
// build on each other: the camera put on cell 4 is the one shown full screen and later cleared.
TEST_F(WallConfigCmsTest, CommandsChangeTheCmsStateAndComeBackAsNotices) {
    store.LoadSample(nullptr);
    // From here on a play request for a camera not in this set is refused, which the 301 below
    // relies on.
    store.SetKnownChannels({"PU00000000000001-AV-0-01"});
    ST_SCREEN_INFO screen = Screen(1, 102, 4);

    ASSERT_EQ(config.SendTWRequest(WallChannel("PU00000000000001-AV-0-01", "Gate camera", 1), screen, 4), 0);
    // Notices arrive on another thread, apart from the command's own answer, so they need a wait.
    // The store is read without one, as the change is expected to be made by the time the call
    // returns.
    ASSERT_TRUE(sink.WaitFor("division 1/102 mode 4 cell 4 action 1"));
    EXPECT_TRUE(sink.WaitFor("play 1/102 mode 4 keep 1"));
    EXPECT_EQ(store.Screen(102).cells.at(4).encoderName, "Gate camera");
    // An unknown camera is refused with the CMS's code and changes nothing.
    EXPECT_EQ(config.SendTWRequest(WallChannel("PU00000000000009-AV-0-01", "Other", 0), screen, 5), 301);
    EXPECT_EQ(store.Screen(102).cells.count(5), 0u);

    ASSERT_EQ(config.FullScreen(screen, 4), 0);
    ASSERT_TRUE(sink.WaitFor("operate 0 1/102 mode 4 cell 4 op 0"));
    // Cleared after the full-screen notice has been waited for. Cleared earlier, that notice could
    // land among the lines compared next.
    sink.Clear();
    ASSERT_EQ(config.GetScreenState(1, 102, 0, 1), 0);  // the full-screen state alone
    EXPECT_EQ(sink.Lines(), std::vector<std::string>{"full 1 cell 0 'Gate camera'"});
    ASSERT_EQ(config.ExitFullScreen(1, 102), 0);
    ASSERT_TRUE(sink.WaitFor("operate 1 1/102"));

    ASSERT_EQ(config.SendChangeSpliteMode(1, 102, 7), 0);
    // The local "screen" still says mode 4 after this, so later calls that need the new split
    // build another record with 7.
    EXPECT_EQ(store.Screen(102).divisionId, 7);
    ASSERT_TRUE(sink.WaitFor("operate 2 1/102 mode 7"));
    int mode = 0;
    ASSERT_EQ(config.GetScreenSpliteMode(1, 102, mode), 0);
    EXPECT_EQ(mode, 7);

    sink.Clear();
    // With both flags 0 the answer is reported in full: the lock, then the full-screen state, then
    // a line for each playing cell. The camera kept cell 4 through the change to mode 7.
    ASSERT_EQ(config.GetScreenState(1, 102, 0, 0), 0);
    EXPECT_EQ(sink.Lines(),
              (std::vector<std::string>{
                  "lock 1/102 0", "full 0 cell -1 ''",
                  "division 1/102 mode 7 cell 4 action 1 group '' ch 1 'Gate camera' level 1 rc 0 answer"}));

    ASSERT_EQ(config.ClearDivision(1, 102, 4, 0), 0);
    EXPECT_TRUE(store.Screen(102).cells.empty());
    ASSERT_TRUE(sink.WaitFor("operate 3 1/102 mode 7 cell 4 op 0"));
    sink.Clear();
    ASSERT_EQ(config.GetScreenState(1, 102, 0, 0), 0);  // an empty screen: one record that plays nothing
    // Action -1 marks a screen on which nothing plays, so a view hears of the split mode even when
    // there are no cells to report.
    EXPECT_EQ(sink.Lines().back(), "division 1/102 mode 7 cell 0 action -1 group '' ch 0 '' level 0 rc 0 answer");

    ASSERT_EQ(config.SendTourPlay(1, Screen(1, 102, 7), 2), 0);
    ASSERT_TRUE(sink.WaitFor("division 1/102 mode 7 cell 2 action 2 group 'Perimeter tour'"));
    // A group brings its own target: no screen is passed, and the notice names wall 2, screen 201.
    ASSERT_EQ(config.SendGroupPlay(3), 0);
    ASSERT_TRUE(sink.WaitFor("division 2/201 mode 2 cell 0 action 3 group 'Lobby cameras'"));
    ASSERT_EQ(config.SendTourStop(1), 0);
    // Stopping the tour by its id is enough to empty the cell it was playing on.
    EXPECT_EQ(store.Screen(102).cells.count(2), 0u);

    store.PushOnline(0, {103, 104});
    // Waiting for 104 before 103 works in either order of arrival, since WaitFor also searches the
    // lines already recorded.
    ASSERT_TRUE(sink.WaitFor("online 1/104 0"));
    EXPECT_TRUE(sink.WaitFor("online 1/103 0"));
}

// The third argument asks to stop at a locked screen: the full-screen and cell lines that follow
// the lock line when it is 0 are left out.
TEST_F(WallConfigCmsTest, ALockedScreenReportsOnlyItsLockWhenAskedToStop) {
    store.LoadSample(nullptr);
    ASSERT_EQ(config.GetScreenState(2, 202, 1, 0), 0);
    EXPECT_EQ(sink.Lines(), std::vector<std::string>{"lock 2/202 1"});
}

// Runs each operation against a refusal, an answer without a result code and an answer with
// nothing but one, then against silence and without a channel. The return values differ by request
// family, so callers cannot treat them all alike.
TEST_F(WallConfigCmsTest, ResultCodeRules) {
    store.LoadSample(nullptr);
    int total = 0;
    int mode = 0;
    ST_GUID_KEY_INFO key{};
    WallKeyPair pair{};
    const ST_SCREEN_INFO screen = Screen(1, 101, 4);
    struct Case {
        const char* type;
        std::function<int()> call;
        int refused;      // the CMS answers result code 7
        int emptyAnswer;  // an answer with result code 0 and no other field
    };
    // The two reading requests turn any refusal into -2, while the others pass on the CMS's 7.
    // With nothing but a result code of 0, QueryGuid and QueryTourID fail because the value they
    // were asked for is absent.
    const std::vector<Case> cases = {
        {"GetTw", [&] { return config.GetTw(0, total); }, -2, 0},
        {"GetScreenState", [&] { return config.GetScreenState(1, 101, 0, 0); }, -2, 0},
        {"TwRunStep", [&] { return config.SendTWRequest(WallChannel("A-0-1", "A", 0), screen, 0); }, 7, 0},
        {"ClearDivision", [&] { return config.ClearDivision(1, 101, -1, 0); }, 7, 0},
        {"TwStopGroup", [&] { return config.SendGroupStop(1); }, 7, 0},
        {"TwRunGroup", [&] { return config.SendGroupPlay(1); }, 7, 0},
        {"QueryGuid", [&] { return config.QueryGuid(1, key); }, 7, kWallNoAnswer},
        {"QueryTourID", [&] { return config.QueryTourID(1, pair); }, 7, kWallNoAnswer},
        {"SetGroupNum",
         [&] {
             return config.SetGroupNum(WallKeyPair{1, 2});
         },
         7, 0},
    };
    for (const Case& each : cases) {
        store.Refuse(each.type, 7);
        EXPECT_EQ(each.call(), each.refused) << each.type;
        // Lifts the refusal, so that the next result comes from the prepared answer alone.
        store.Refuse(each.type, 0);
        sim.SetAnswer(each.type, cmssim::SimMessage(std::string(each.type) + "Response"));  // no resultCode
        const bool list = std::string(each.type) == "GetTw" || std::string(each.type) == "GetScreenState";
        // True for QueryGuid and QueryTourID, the two cases that pair a refusal of 7 with
        // kWallNoAnswer.
        const bool keyboard = each.refused == 7 && each.emptyAnswer == kWallNoAnswer;
        // Without a result code the reading requests give -2; the two queries, TwRunGroup and
        // SetGroupNum give kWallNoAnswer; TwRunStep, ClearDivision and TwStopGroup give -1.
        EXPECT_EQ(each.call(),
                  list ? -2
                  : (keyboard || std::string(each.type) == "TwRunGroup" || std::string(each.type) == "SetGroupNum")
                      ? kWallNoAnswer
                      : -1)
            << each.type << " without resultCode";
        cmssim::SimMessage empty(std::string(each.type) + "Response");
        empty.Add("resultCode", 0);
        sim.SetAnswer(each.type, empty);
        EXPECT_EQ(each.call(), each.emptyAnswer) << each.type << " with nothing but resultCode";
    }
    // The split mode needs its one field.
    cmssim::SimMessage bare("GetScreenStateResponse");
    bare.Add("resultCode", 0);
    sim.SetAnswer("GetScreenState", bare);
    // The same bare answer was a success for GetScreenState above; here it is an error, because
    // the caller would otherwise use a mode the CMS never gave.
    EXPECT_EQ(config.GetScreenSpliteMode(1, 101, mode), -2);

    // No answer in time: -1 for the wall family, the channel's own code for the keyboard family.
    sim.SetSilent(true);
    EXPECT_EQ(config.ExitFullScreen(1, 101), -1);
    EXPECT_EQ(config.SetTourNum(WallKeyPair{1, 2}), ZEVO_CMD_TIMEOUT);
    sim.SetSilent(false);

    // Without a channel every operation gives -3 and sends nothing.
    RecordingWallSink otherSink;
    // Never attached, so it has no channel, and it has its own sink to keep its callbacks apart
    // from the fixture's.
    CWallConfig detached(otherSink);
    // Counted just before the calls: the log already holds the requests of the cases above, so
    // only an unchanged number shows that nothing was sent.
    const size_t before = sim.Requests().size();
    EXPECT_EQ(detached.GetTw(0, total), kWallNoChannel);
    EXPECT_EQ(detached.SendTWRequest(WallChannel("A-0-1", "A", 0), screen, 0), kWallNoChannel);
    EXPECT_EQ(detached.QueryGuid(1, key), kWallNoChannel);
    EXPECT_EQ(detached.SaveUserGuids({}).result, kWallNoChannel);
    EXPECT_EQ(sim.Requests().size(), before);
}

// One save can take several requests, so it can fail halfway. "partial" tells a list that was
// replaced in part from one that was left alone.
TEST_F(WallConfigCmsTest, SavingKeyNumbersInChunksTellsWhenTheCmsListIsPartial) {
    std::vector<ST_GUID_KEY_INFO> list(250);
    for (size_t i = 0; i < list.size(); ++i) {
        std::memset(&list[i], 0, sizeof list[i]);
        list[i].uKeyID = static_cast<uint32_t>(i + 1);
        std::snprintf(list[i].szGuID, sizeof list[i].szGuID, "PU%014zu-AV-0-01", i);
    }
    SaveGuidsResult saved = config.SaveUserGuids(list);
    EXPECT_EQ(saved.result, 0);
    EXPECT_FALSE(saved.partial);
    std::vector<cmssim::SimRequest> sent = sim.RequestsOfType("SetUserGuids");
    ASSERT_EQ(sent.size(), 3u);
    // 250 entries in chunks of 100 make 100, 100 and 50.
    const int counts[] = {100, 100, 50};
    for (size_t i = 0; i < 3; ++i) {
        // firstReq is 1 on the first chunk, which replaces the user's list; the others add to it.
        // Were it 1 on all three, the CMS would end up with the last 50 entries instead of 250.
        EXPECT_EQ(sent[i].message.Field("firstReq").value_or(""), i == 0 ? "1" : "0");
        const cmssim::SimElement* guList = sent[i].message.Fields().Child("guList");
        ASSERT_NE(guList, nullptr);
        EXPECT_EQ(guList->Attribute("count").value_or(""), std::to_string(counts[i]));
        EXPECT_EQ(guList->Children().size(), static_cast<size_t>(counts[i]));
    }
    EXPECT_EQ(store.UserGuids().size(), 250u);

    // Read back in pages of 100.
    std::vector<ST_GUID_KEY_INFO> read;
    int total = 0;
    // Start row 200 of 250 leaves 50 rows, the last with key number 250. The total is still that
    // of the whole list.
    ASSERT_EQ(config.QueryUserGuids(200, total, read), 0);
    EXPECT_EQ(total, 250);
    ASSERT_EQ(read.size(), 50u);
    EXPECT_EQ(read.back().uKeyID, 250u);

    // The second chunk refused: the CMS holds only the first.
    sim.ClearRequests();
    int answered = 0;
    // Takes the place of the store's handler and refuses the request that brings the counter to 2,
    // so the value set before a save decides which chunk fails.
    sim.SetHandler("SetUserGuids", [&answered](cmssim::CmsSimulator&, const cmssim::SimRequest& request) {
        return std::optional<cmssim::SimMessage>(cmssim::CmsSimulator::MakeAnswer(request, ++answered == 2 ? 9 : 0));
    });
    saved = config.SaveUserGuids(list);
    EXPECT_EQ(saved.result, 9);
    EXPECT_TRUE(saved.partial);
    // Two requests rather than three: the save stops at the first refusal.
    EXPECT_EQ(sim.RequestsOfType("SetUserGuids").size(), 2u);
    // The first refused: nothing was replaced.
    answered = 1;
    // The counter starts at 1 here, so the first chunk brings it to 2 and is refused. The result
    // code is the same as before, and only "partial" tells the two apart.
    saved = config.SaveUserGuids(list);
    EXPECT_EQ(saved.result, 9);
    EXPECT_FALSE(saved.partial);

    // An empty list still clears the user's numbers with one request.
    sim.ClearRequests();
    // Moves the counter past 2, so that the handler accepts the request.
    answered = 5;
    EXPECT_EQ(config.SaveUserGuids({}).result, 0);
    sent = sim.RequestsOfType("SetUserGuids");
    ASSERT_EQ(sent.size(), 1u);
    // An empty list must still send its guList element; a save that looped over chunks alone would
    // send nothing and leave the old numbers in place.
    EXPECT_EQ(sent[0].message.Fields().Child("guList")->Attribute("count").value_or(""), "0");
}

// Pushes three notices, of which the first two lack one field each and the third lacks one in just
// one of its entries. A single good entry at the end serves as the marker to wait for.
TEST_F(WallConfigCmsTest, NoticesLackingAFieldAreIgnored) {
    cmssim::SimMessage play("TwPlayNotify");
    for (const char* name : {"actionType", "twId", "screenId", "divisionId"}) play.Add(name, 1);
    play.Add("groupName", "G");  // no keepOther
    sim.Push(play);
    cmssim::SimMessage operate("TwOperateNotify");
    for (const char* name : {"actionType", "twId", "screenId", "divisionId", "divisionNum"}) operate.Add(name, 1);
    sim.Push(operate);  // no operateMode
    cmssim::SimMessage online("decoderOnlineStateNotify");
    online.Add("onlineState", 1);
    cmssim::SimElement& info = online.Add("screenInfo");
    info.Add("screen").Add("twId", 1);  // no screenId: skipped
    cmssim::SimElement& whole = info.Add("screen");
    whole.Add("twId", 1);
    whole.Add("screenId", 5);
    sim.Push(online);
    // The complete entry was pushed last. Once its line is there the earlier notices have been
    // handled, so the exact comparison below needs no extra delay to show that they left nothing.
    ASSERT_TRUE(sink.WaitFor("online 1/5 1"));
    EXPECT_EQ(sink.Lines(), std::vector<std::string>{"online 1/5 1"});  // the notices came in order
}
