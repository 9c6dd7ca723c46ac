// The preset map and the cruise set: what they list, propose and refuse.
#include <gtest/gtest.h>

#include <string>

#include "common/StringUtil.h"
#include "plugins/rtvideo/models/CruiseSet.h"
#include "plugins/rtvideo/models/PresetMap.h"
#include "plugins/rtvideo/models/TalkAddress.h"

namespace {

CruiseWay Way(int number, const char* name) {
    CruiseWay way{};
    way.cruiseNo = static_cast<uint8_t>(number);
    CopyTextToField(way.cruiseName, sizeof way.cruiseName, name);
    return way;
}

TEST(CruiseSetTest, ListWalksAllSixteenSlotsWhateverTheCount) {
    CCruiseSet cruises;
    cruises.Set().count = 1;  // the device counts fewer than it numbers
    cruises.Set().ways[4] = Way(5, "Five");
    cruises.Set().ways[15] = Way(16, "Last");
    cruises.Set().ways[7] = Way(40, "Outside");  // never listed
    const std::vector<CruiseRow> rows = cruises.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 5);
    EXPECT_EQ(rows[1].name, "Last");
}

TEST(CruiseSetTest, NumbersNamesAndRemoval) {
    CCruiseSet cruises;
    EXPECT_EQ(cruises.FirstFreeNumber(), 1);
    cruises.Store(Way(1, "A"), true);
    cruises.Store(Way(2, "B"), true);
    EXPECT_EQ(cruises.Count(), 2);
    EXPECT_EQ(cruises.FirstFreeNumber(), 3);
    EXPECT_TRUE(cruises.NameTaken("B", 1));   // another cruise's name
    EXPECT_FALSE(cruises.NameTaken("B", 2));  // its own name
    EXPECT_TRUE(cruises.NameTaken("A", 0));   // adding: every name counts
    ASSERT_NE(cruises.Find(2), nullptr);
    EXPECT_EQ(cruises.Find(2)->flag, 1);
    cruises.Store(Way(2, "B2"), true);  // the same slot again is not counted twice
    EXPECT_EQ(cruises.Count(), 2);
    cruises.Remove(1);
    EXPECT_EQ(cruises.Count(), 1);
    EXPECT_EQ(cruises.Find(1), nullptr);
    EXPECT_EQ(cruises.FirstFreeNumber(), 1);
    cruises.Store(Way(17, "Out"), true);  // outside 1 to 16: never stored
    EXPECT_EQ(cruises.Count(), 1);
    for (int i = 0; i < kMaxCruiseWays; ++i) cruises.Store(Way(i + 1, ("W" + std::to_string(i)).c_str()), true);
    EXPECT_EQ(cruises.FirstFreeNumber(), 17);
}

TEST(PresetMapTest, StoreChecksAndTheFirstRowOfANumberWins) {
    CPresetMap presets;
    EXPECT_TRUE(presets.Insert(CPresetMap::MakeRow(3, "Gate")));
    EXPECT_FALSE(presets.Insert(CPresetMap::MakeRow(3, "Second")));
    EXPECT_STREQ(presets.Find(3)->presetName, "Gate");
    const struct {
        int number;
        std::string name;
        const char* wrong;
    } cases[] = {
        {0, "Yard", "preset_sel"},       {256, "Yard", "preset_sel"}, {4, "", "presetname_empty"},
        {4, "Gate", "presetname_exist"}, {4, "gate", nullptr},        {3, "Gate", nullptr},
    };
    for (const auto& c : cases) {
        const char* wrong = presets.CheckStore(c.number, c.name);
        EXPECT_STREQ(wrong ? wrong : "", c.wrong ? c.wrong : "") << c.number << " " << c.name;
    }
    presets.Store(3, "Renamed");
    presets.Store(9, std::string(80, 'x'));  // cut within the field, terminated
    EXPECT_STREQ(presets.Find(3)->presetName, "Renamed");
    EXPECT_EQ(std::string(presets.Find(9)->presetName).size(), 63u);
}

TEST(TalkAddressTest, HostIsTheAuthorityWithoutCredentialsAndPort) {
    const struct {
        const char* url;
        const char* host;
    } cases[] = {
        {"rtsp://10.0.0.5:554/live/1", "10.0.0.5"},
        {"rtsp://10.0.0.5/live/1", "10.0.0.5"},  // no port: the path is not part of the host
        {"rtsp://admin:secret@10.0.0.5:554/live", "10.0.0.5"},
        {"rtsp://user:p@ss:w@cam.local/live", "cam.local"},
        {"rtsp://[::1]:554/live", "::1"},
        {"rtsp://cam", "cam"},
        {"no scheme", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TalkHostOfUrl(c.url), c.host) << c.url;
    char field[kTalkHostField];
    CopyTalkHost(field, sizeof field, "rtsp://" + std::string(100, 'h') + ":554/");
    EXPECT_EQ(std::string(field).size(), kTalkHostField - 1);  // cut within the field, terminated
}

}  // namespace
