// The e-map's alarm linkage queue, its settings and the linkage page's rules:
// what waits and what is kept, which rows come and go, what blinks on the map
// shown, the settings as stored, and the keep count and blink times offered.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "plugins/emap/models/CLinkageQueue.h"
#include "plugins/emap/models/EMapSettings.h"
#include "plugins/emap/models/LinkageForm.h"
#include "plugins/emap/tests/MemorySettings.h"
#include "xml/ICuConfig.h"

namespace {

// Copies at most size - 1 bytes into a zeroed field, so longer text is cut and a terminator always
// remains. The size must be at least 1, since size - 1 would wrap around at 0.
void Put(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size - 1, text.size()));
}

struct Link {
    std::string guId;
    int mapId;
    int level;
};

// Builds a notice as it looks before queueing: seq stays 0, because the queue hands out the
// running number. Names are derived from the ids, which lets a test recognise them later.
AlarmLinkRecord Record(const std::string& guId, int area, int map, const std::string& domain,
                       std::vector<Link> links = {}) {
    AlarmLinkRecord record{};
    record.tick = 1000;
    record.defenceId = area;
    record.mapId = map;
    Put(record.guId, sizeof record.guId, guId);
    Put(record.guName, sizeof record.guName, guId + " name");
    Put(record.domainId, sizeof record.domainId, domain);
    Put(record.mapName, sizeof record.mapName, "map " + std::to_string(map));
    // The count holds all links asked for, while linksFilled below holds only those that fitted
    // into the slots, so the two differ once there are more links than kAlarmLinkSlots.
    record.linkCount = static_cast<int32_t>(links.size());
    for (size_t i = 0; i < links.size() && i < kAlarmLinkSlots; ++i) {
        AlarmLinkEntry& entry = record.links[i];
        entry.tick = 1000;
        entry.mapId = links[i].mapId;
        entry.level = links[i].level;
        Put(entry.guId, sizeof entry.guId, links[i].guId);
        Put(entry.mapName, sizeof entry.mapName, "linked map " + std::to_string(links[i].mapId));
        record.linksFilled = static_cast<int32_t>(i + 1);
    }
    return record;
}

// What the windows were asked, as text: "+seq", "-seq", "blink gu/domain dur reset video kind".
class RecordingSink : public ILinkageSink {
public:
    // Rows and blinks go into one list, so a test can check their order relative to each other and
    // not just that they happened.
    void AddLinkageRow(const AlarmLinkRecord& record) override { calls.push_back("+" + std::to_string(record.seq)); }
    void RemoveLinkageRow(int seq) override { calls.push_back("-" + std::to_string(seq)); }
    void Blink(const BlinkOrder& order) override {
        // The duration is printed as a signed number so that the endless time reads as -1. The
        // words "reset" and "video" appear only when their flag is set, so a missing word is also
        // checked.
        calls.push_back("blink " + order.guId + "/" + order.domainId + " " +
                        std::to_string(static_cast<int32_t>(order.duration)) + (order.resetOnly ? " reset" : "") +
                        (order.openVideo ? " video" : "") + " kind " + std::to_string(order.streamKind));
    }
    std::vector<std::string> calls;
};

// Describes what the operator is looking at. Tests pass -1, an empty domain and -1 for "no map
// shown", and the tab counts as hidden unless a test asks otherwise, which keeps video out of the
// expected orders.
LinkageScene Scene(int area, const std::string& domain, int map, bool shown = false) {
    LinkageScene scene;
    scene.areaId = area;
    scene.areaDomainId = domain;
    scene.mapId = map;
    scene.tabShown = shown;
    scene.now = 5000;
    return scene;
}

// Changes only the keep count, so the blink and video settings stay at their defaults.
EMapSettings Keep(int count) {
    EMapSettings settings;
    settings.maxCount = count;
    return settings;
}

}  // namespace

TEST(LinkageQueue, WaitingNoticesAreBoundedAndTheWindowIsToldOncePerBatch) {
    CLinkageQueue queue;
    queue.SetSettings(Keep(10));
    int posts = 0;
    // Push returns true only for the notice that finds nothing waiting, so 25 pushes without a
    // drain between them add up to one post.
    for (int i = 0; i < 25; ++i) posts += queue.Push(Record("G" + std::to_string(i), 1, 1, "D")) ? 1 : 0;
    EXPECT_EQ(posts, 1);
    // The keep count also limits what waits: of 25 notices the oldest 15 are dropped before any
    // drain. They had already taken their numbers, so the survivors are 16 to 25.
    EXPECT_EQ(queue.Waiting(), 10u);
    RecordingSink sink;
    queue.Drain(Scene(-1, "", -1), sink);
    // The newest ten arrive with their running numbers, oldest first.
    ASSERT_EQ(sink.calls.size(), 10u);
    EXPECT_EQ(sink.calls.front(), "+16");
    EXPECT_EQ(sink.calls.back(), "+25");
    EXPECT_TRUE(queue.Push(Record("G", 1, 1, "D")));  // empty again: the next notice posts
    // Closing makes later pushes return false, so no further post is asked for, and leaves no kept
    // records.
    queue.Close();
    EXPECT_FALSE(queue.Push(Record("G", 1, 1, "D")));
    EXPECT_TRUE(queue.Kept().empty());
}

TEST(LinkageQueue, NoticesFromAnotherThreadAllArriveInOrder) {
    CLinkageQueue queue;
    // The limit must exceed the 2000 notices sent. With a smaller one, notices could be dropped
    // while waiting, and the drain loop below would never reach its count.
    queue.SetSettings(Keep(3000));
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) queue.Push(Record("G", 1, 1, "D"));
    });
    RecordingSink sink;
    while (sink.calls.size() < 2000) queue.Drain(Scene(-1, "", -1), sink);
    // Joined before the assertions, because a failing ASSERT returns from the test, and destroying
    // a thread that is still joinable ends the process.
    worker.join();
    for (size_t i = 0; i < sink.calls.size(); ++i) ASSERT_EQ(sink.calls[i], "+" + std::to_string(i + 1));
}

TEST(LinkageQueue, WhatANoticeBlinksOnTheShownMap) {
    struct Case {
        const char* what;
        LinkageScene scene;
        AlarmLinkRecord record;
        std::vector<std::string> calls;
    };
    // The second link names the record's own channel in lower case, and the third lies on map 8,
    // so one list serves both the case with map 7 shown and the one with map 8 shown.
    const std::vector<Link> linked = {{"G2", 7, 1}, {"g1", 7, 0}, {"G3", 8, 2}};
    // In the first case G1 blinks for the major time -1 with kind -1, then the links on map 7
    // blink for the minor time 5 with their level as kind. G2 with level 1 opens video, g1 with
    // level 0 does not, and G3 is left out as it lies on map 8.
    const std::vector<Case> cases = {
        {"own map, shown tab: own channel and linked ones on it",
         Scene(12, "D", 7, true),
         Record("G1", 12, 7, "D", linked),
         {"+1", "blink G1/D -1 video kind -1", "blink G2/D 5 video kind 1", "blink g1/D 5 kind 0"}},
        {"tab hidden: no video", Scene(12, "D", 7, false), Record("G1", 12, 7, "D"), {"+1", "blink G1/D -1 kind -1"}},
        {"another map of the area: only the linked channel on the shown map",
         Scene(12, "D", 8, true),
         Record("G1", 12, 7, "D", linked),
         {"+1", "blink G3/D 5 video kind 2"}},
        {"another area: a row only", Scene(13, "D", 7, true), Record("G1", 12, 7, "D", linked), {"+1"}},
        {"the same area id in another domain: a row only",
         Scene(12, "OTHER", 7, true),
         Record("G1", 12, 7, "D", linked),
         {"+1"}},
        {"no map shown yet: a row only", Scene(-1, "", -1, true), Record("G1", 12, 7, "D"), {"+1"}},
    };
    for (const Case& c : cases) {
        // A new queue for each case restarts the numbering, which is why every expected list
        // begins with "+1". No settings are given, so the defaults apply.
        CLinkageQueue queue;
        queue.Push(c.record);
        RecordingSink sink;
        queue.Drain(c.scene, sink);
        EXPECT_EQ(sink.calls, c.calls) << c.what;
    }
}

TEST(LinkageQueue, BlinkSettingsShapeTheOrders) {
    CLinkageQueue queue;
    EMapSettings settings;
    // With blinking off, orders are still sent but as resets, and they keep their durations: 30
    // from the major time set here and 5 from the untouched minor time. Turning popVideo off
    // removes the video although the tab is shown.
    settings.hotspotBlink = 0;
    settings.popVideo = 0;
    settings.majorTime = 30;
    queue.SetSettings(settings);
    queue.Push(Record("G1", 12, 7, "D", {{"G2", 7, 1}}));
    RecordingSink sink;
    queue.Drain(Scene(12, "D", 7, true), sink);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"+1", "blink G1/D 30 reset kind -1", "blink G2/D 5 reset kind 1"}));
}

TEST(LinkageQueue, AFullKeptListDropsItsOldestRowAndEndsItsBlinkUnlessANewerRowNamesTheChannel) {
    CLinkageQueue queue;
    queue.SetSettings(Keep(10));
    RecordingSink sink;
    const LinkageScene scene = Scene(12, "D", 7);
    // Fills the list exactly to its limit with rows 1 to 10, all on map 9, while the scene shows
    // map 7.
    for (int i = 0; i < 10; ++i) queue.Push(Record(i == 0 ? "G1" : "X" + std::to_string(i), 12, 9, "D"));
    queue.Drain(scene, sink);
    queue.Push(Record("G0", 12, 7, "D"));  // one more: the first row goes
    sink.calls.clear();
    queue.Drain(scene, sink);
    // The old row is taken away before the new one is added. G1 gets no reset, because its map 9
    // is not the one shown.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"-1", "+11", "blink G0/D -1 kind -1"}));

    // The oldest now is X1 on map 9, not shown: its row goes, no blink changes.
    // Then a row of G0 again: dropping the older G0 row leaves G0 blinking.
    for (int i = 0; i < 8; ++i) queue.Push(Record("Y" + std::to_string(i), 12, 9, "D"));
    // Y0 to Y7 took numbers 12 to 19, so this row is 20 and Z becomes 21. The drain then drops
    // rows 2 to 11, the last of which is the older G0 row, while row 20 still names that channel.
    queue.Push(Record("G0", 12, 7, "D"));
    queue.Push(Record("Z", 12, 9, "D"));
    sink.calls.clear();
    queue.Drain(scene, sink);
    EXPECT_EQ(std::count_if(sink.calls.begin(), sink.calls.end(),
                            [](const std::string& call) { return call.find("reset") != std::string::npos; }),
              0);
    EXPECT_EQ(queue.Kept().size(), 10u);
    EXPECT_EQ(queue.Kept().front().seq, 12);
}

TEST(LinkageQueue, FewerKeptRowsDropTheOldestAtOnce) {
    CLinkageQueue queue;
    RecordingSink sink;
    // No settings are applied yet, so the default limit of 100 lets all 40 rows in.
    for (int i = 0; i < 40; ++i) queue.Push(Record("G" + std::to_string(i), 12, 9, "D"));
    queue.Drain(Scene(12, "D", 7), sink);
    sink.calls.clear();
    EMapSettings fewer = Keep(10);
    // The smaller limit takes effect inside this call, without a drain: 40 rows less 10 kept means
    // rows 1 to 30 are removed, oldest first. The result tells only whether the blinking changed,
    // not whether rows went.
    EXPECT_FALSE(queue.ApplySettings(fewer, Scene(12, "D", 7), sink));  // no blink time changed
    ASSERT_EQ(sink.calls.size(), 30u);
    EXPECT_EQ(sink.calls.front(), "-1");
    EXPECT_EQ(sink.calls.back(), "-30");
    EXPECT_EQ(queue.Kept().front().seq, 31);
    // The same settings object is altered step by step, so each call is compared with the one
    // before: the minor time goes from 5 to 10, then blinking is switched off, then the time
    // changes while it is off.
    fewer.minorTime = 10;
    EXPECT_TRUE(queue.ApplySettings(fewer, Scene(12, "D", 7), sink));
    fewer.hotspotBlink = 0;
    EXPECT_TRUE(queue.ApplySettings(fewer, Scene(12, "D", 7), sink));
    fewer.minorTime = 30;  // blinking off before and after: nothing to follow
    EXPECT_FALSE(queue.ApplySettings(fewer, Scene(12, "D", 7), sink));
}

TEST(LinkageQueue, KeptRecordsMarkALoadedMapAndLeadToTheirChannels) {
    CLinkageQueue queue;
    RecordingSink sink;
    queue.Push(Record("G1", 12, 7, "D", {{"G2", 8, 1}, {"G3", 7, 2}}));
    queue.Push(Record("G4", 12, 7, "OTHER"));
    // Drained with no map shown, so the records are kept without any blink order; the marks must
    // come from ApplyKept once a map is loaded.
    queue.Drain(Scene(-1, "", -1), sink);
    sink.calls.clear();
    queue.ApplyKept(Scene(12, "D", 7), "D", sink);
    // Marks from kept records use kind 0 and open no video, unlike those of a fresh notice. G2 is
    // absent because it lies on map 8, and G4 because its domain is not the one shown.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"blink G1/D -1 kind 0", "blink G3/D 5 kind 0"}));

    // Go-map icons: the own channel (column 0) and linked ones (5 to 8, below the count).
    const LinkageScene scene = Scene(12, "D", 7);
    const auto own = queue.Target(1, 0, scene, "D");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->guId, "G1");
    EXPECT_EQ(own->mapId, 7);
    EXPECT_EQ(own->streamKind, -1);
    // Link columns start at 5, so column 5 is the first link, G2, and column 6 the second. The
    // target carries the link's own map 8 and level 1, not the map of the record.
    const auto linked = queue.Target(1, 5, scene, "D");
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->guId, "G2");
    EXPECT_EQ(linked->mapId, 8);
    EXPECT_EQ(linked->streamKind, 1);
    EXPECT_FALSE(queue.Target(1, 7, scene, "D"));              // only two linked channels
    EXPECT_FALSE(queue.Target(1, 2, scene, "D"));              // not an icon column
    EXPECT_FALSE(queue.Target(1, 0, Scene(13, "D", 7), "D"));  // not of the shown area
    EXPECT_FALSE(queue.Target(2, 0, scene, "OTHER"));          // the same area id of another domain
    // Only link columns yield a linked map name; column 0 stands for the record's own channel and
    // gives nothing.
    EXPECT_EQ(queue.LinkedMapName(1, 5).value_or(""), "linked map 8");
    EXPECT_FALSE(queue.LinkedMapName(1, 0));

    // Cleared by the operator: kept marks of the login domain are not shown again.
    queue.ClearGu("g1", "D");
    queue.ClearGu("G4", "D");  // G4 is of another domain: kept
    sink.calls.clear();
    queue.ApplyKept(Scene(12, "D", 7), "D", sink);
    // The id given as "g1" matched G1 regardless of case. Clearing it silences only that channel:
    // the link to G3 in the same record is still marked.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"blink G3/D 5 kind 0"}));
}

TEST(LinkageQueue, ADeletedRowEndsItsBlinking) {
    CLinkageQueue queue;
    RecordingSink sink;
    queue.Push(Record("G1", 12, 7, "D", {{"G2", 7, 1}}));
    queue.Push(Record("G5", 12, 7, "D"));
    queue.Drain(Scene(12, "D", 7), sink);
    sink.calls.clear();
    // Removing a record resets its own channel and its links on the shown map. No "-1" reaches the
    // sink, so the caller has to take the row out of the list itself.
    queue.Remove(1, Scene(12, "D", 7), "D", sink);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"blink G1/D -1 reset kind 0", "blink G2/D 5 reset kind 0"}));
    sink.calls.clear();
    // A number that is no longer kept is ignored, so removing the same row twice is harmless.
    queue.Remove(1, Scene(12, "D", 7), "D", sink);  // gone already
    queue.Remove(2, Scene(13, "D", 7), "D", sink);  // another area shown: the record goes quietly
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_TRUE(queue.Kept().empty());
}

TEST(EMapSettingsText, TimesAreStoredAsUnsignedAndReadBack) {
    MemorySettings config;
    EXPECT_EQ(ReadEMapSettings(&config), EMapSettings());  // defaults 100, 1, 1, -1, 5
    EMapSettings settings;
    settings.maxCount = 250;
    settings.popVideo = 0;
    WriteEMapSettings(&config, settings);
    // The time -1 is written as its unsigned 32-bit value, 4294967295, and must come back as -1
    // for the round trip below to hold.
    EXPECT_EQ(config.values["EMap/majorTime"], "4294967295");
    EXPECT_EQ(config.values["EMap/minorTime"], "5");
    EXPECT_EQ(config.values["EMap/maxCount"], "250");
    EXPECT_EQ(config.values["EMap/popVideo"], "0");
    EXPECT_EQ(ReadEMapSettings(&config), settings);
    // Only the low 32 bits of a number count: 8589934597 is 2 times 4294967296 plus 5, so it reads
    // as 5. Both spellings of the endless time give -1.
    const std::vector<std::pair<const char*, int32_t>> times = {
        {"-1", -1}, {"4294967295", -1}, {"8589934597", 5}, {"45", 45}, {"", 0}};
    for (const auto& [text, value] : times) EXPECT_EQ(ParseBlinkTime(text), value) << text;
    config.values["culogin/login_lang"] = "2";
    EXPECT_EQ(ReadLoginLanguage(&config), 2);
}

TEST(LinkageForm, KeepCountMustLieInItsRange) {
    // Both ends of the range 10 to 3000 are accepted. The text may hold digits only, so a sign, a
    // leading space or a letter inside refuses it, while leading zeros are allowed: "0100" passes.
    const std::vector<std::pair<std::wstring, bool>> cases = {{L"10", true},    {L"3000", true}, {L"9", false},
                                                              {L"3001", false}, {L"", false},    {L"-20", false},
                                                              {L"1x0", false},  {L" 50", false}, {L"0100", true}};
    for (const auto& [text, accepted] : cases) {
        int32_t count = 0;
        // The wide text is narrowed only for the failure message, which works because the cases
        // use plain ASCII characters.
        EXPECT_EQ(ParseKeepCount(text, count), accepted) << std::string(text.begin(), text.end());
    }
}

TEST(LinkageForm, AStoredTimeMissingFromTheListIsOfferedInItsPlace) {
    // Reduces the choices to their seconds, so the order of the list can be compared in one go.
    auto seconds = [](const std::vector<BlinkTimeChoice>& choices) {
        std::vector<int32_t> values;
        for (const BlinkTimeChoice& choice : choices) values.push_back(choice.seconds);
        return values;
    };
    EXPECT_EQ(seconds(MajorTimeChoices(-1)), (std::vector<int32_t>{10, 30, 60, 300, 600, -1}));
    // A stored time that is not offered is put in by size, 45 between 30 and 60, and -1 stays last
    // even behind 7200. A stored -1 is already in the list and adds nothing.
    EXPECT_EQ(seconds(MajorTimeChoices(45)), (std::vector<int32_t>{10, 30, 45, 60, 300, 600, -1}));
    EXPECT_EQ(seconds(MajorTimeChoices(7200)), (std::vector<int32_t>{10, 30, 60, 300, 600, 7200, -1}));
    EXPECT_EQ(seconds(MinorTimeChoices(-1)), (std::vector<int32_t>{5, 10, 30, 60, -1}));
    const std::vector<BlinkTimeChoice> major = MajorTimeChoices(7200);
    // The added 7200 seconds sits at index 5 and is shown as 7200 / 60 = 120 minutes, whereas 30
    // at index 1 stays in seconds.
    EXPECT_TRUE(major[5].minutes);
    EXPECT_EQ(major[5].number, 120);
    EXPECT_TRUE(major.back().always);
    EXPECT_FALSE(major[1].minutes);
    EXPECT_EQ(major[1].number, 30);
}
