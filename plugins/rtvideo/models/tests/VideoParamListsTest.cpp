// The video pages' plain rules as tables: code-rate steps, the lists a
// capability record allows, the sheet's tabs, the OSD box in the device's
// frame and the IR-cut record an apply sends.
#include <gtest/gtest.h>

#include <cstring>

#include "controls/AlphaAreaGeometry.h"
#include "plugins/rtvideo/models/IrcutEntryModel.h"
#include "plugins/rtvideo/models/OsdBoxGeometry.h"
#include "plugins/rtvideo/models/VideoParamLists.h"

namespace {

// Starts from a zeroed record, puts the feature word at byte 4 and then writes the single bytes.
// The pairs go in last, so one at offset 4 to 7 would overwrite part of the feature word.
DeviceAbilityRecord Ability(uint32_t features, const std::vector<std::pair<size_t, uint8_t>>& bytes = {}) {
    DeviceAbilityRecord record{};
    std::memcpy(record.bytes + 4, &features, 4);
    for (const auto& [offset, value] : bytes) record.bytes[offset] = value;
    return record;
}

std::vector<std::wstring> Texts(const ValueItems& items) {
    std::vector<std::wstring> texts;
    for (const ValueItem& item : items) texts.push_back(item.text);
    return texts;
}

TEST(VideoParamLists, CodeRatesRoundUpToTheirStep) {
    // The rows sit on both sides of the steps: 64 stays 64, while 65 goes up to 100. Zero and
    // negative rates give 0, and rates above the top step are held at 10240.
    const struct {
        int kbps;
        int step;
    } cases[] = {{-5, 0},      {0, 0},       {1, 64},      {64, 64},      {65, 100},
                 {100, 100},   {101, 128},   {200, 256},   {257, 512},    {513, 1024},
                 {1025, 2048}, {2000, 2048}, {9216, 9216}, {9217, 10240}, {20000, 10240}};
    for (const auto& c : cases) EXPECT_EQ(RoundCodeRate(c.kbps), c.step) << c.kbps;
    EXPECT_EQ(Texts(CodeRateItems()).front(), L"64K");
    // Counting 64, 100, 128, 256, 512, 1024 from zero puts 1024 at index 5.
    EXPECT_EQ(Texts(CodeRateItems())[5], L"1Mb");
    EXPECT_EQ(Texts(CodeRateItems()).back(), L"10Mb");
    // A device value between the steps is shown as it is (kept, never rounded).
    EXPECT_EQ(CodeRateText(2000), L"2000K");
    // 3072 is 3 x 1024 and so reads as whole megabits; 2000 is no multiple of 1024 and stays in K.
    EXPECT_EQ(CodeRateText(3072), L"3Mb");
}

TEST(VideoParamLists, ResolutionAndCodecListsFollowTheMasks) {
    // 0x240 is 0x200 + 0x40, so bits 9 and 6; 0x800 is bit 11, the last of the twelve resolutions.
    const uint32_t vgaAnd720 = 0x240, none = 0, top = 0x800;
    // The codec mask does not follow the order of the list: bits 0 and 1 give the first and third
    // entries, bit 3 the second.
    const uint8_t h264AndMjpeg = 0x3, mpeg4 = 0x8;
    const struct {
        const char* what;
        ValueItems items;
        std::vector<std::wstring> texts;
    } cases[] = {
        {"all resolutions",
         ResolutionItems(nullptr),
         {L"QCIF", L"CIF", L"HD1", L"D1", L"QQVGA", L"QVGA", L"VGA", L"SVGA", L"UXGA", L"720P", L"960P", L"1080P"}},
        {"bits 6 and 9", ResolutionItems(&vgaAnd720), {L"VGA", L"720P"}},
        {"no bit", ResolutionItems(&none), {}},
        {"bit 11", ResolutionItems(&top), {L"1080P"}},
        {"all codecs", CodecItems(nullptr), {L"H.264", L"MPEG4", L"MJPEG"}},
        {"H.264 and MJPEG", CodecItems(&h264AndMjpeg), {L"H.264", L"MJPEG"}},
        {"MPEG4", CodecItems(&mpeg4), {L"MPEG4"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Texts(c.items), c.texts) << c.what;
    // An item's value is neither its place in the list nor its mask bit: 720P is entry 1 here, has
    // bit 9 and carries 64.
    EXPECT_EQ(ResolutionItems(&vgaAnd720)[1].value, 64);
    EXPECT_EQ(CodecItems(&mpeg4)[0].value, 12);
}

TEST(VideoParamLists, StreamDigitAndChannelNumberOfAGuId) {
    // Letters where the digits belong, or an id that is too short, give 0 instead of an error.
    const struct {
        const char* gu;
        int stream;
        int channel;
    } cases[] = {{"1000000000000001-AV-0-07", 0, 7},
                 {"1000000000000001-AV-1-12", 1, 12},
                 {"1000000000000001-AV-x-ab", 0, 0},
                 {"short", 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(StreamDigit(c.gu), c.stream) << c.gu;
        EXPECT_EQ(ChannelNumberOf(c.gu), c.channel) << c.gu;
    }
    // Only the second stream's fields are written into a zeroed record, so reading the wrong array
    // element would show up as 0.
    DeviceAbilityRecord record = Ability(0);
    const uint32_t second = 0x240, rate = 25, adjust = 0x0F;
    std::memcpy(record.bytes + 88, &second, 4);
    std::memcpy(record.bytes + 104, &rate, 4);
    std::memcpy(record.bytes + 116, &adjust, 4);
    const ChannelAbility ability = ReadChannelAbility(record);
    EXPECT_EQ(ability.resolutionMask[1], 0x240u);
    EXPECT_EQ(ability.maxFrameRate[1], 25u);
    EXPECT_EQ(ability.imageAdjustMask, 0x0Fu);
}

TEST(VideoParamLists, SheetTabsFollowTheCapabilityRecord) {
    using T = VideoTab;
    const DeviceAbilityRecord bare = Ability(0);
    const DeviceAbilityRecord ircutAndMotion = Ability(kFeatureIrcut, {{77, 1}});
    const DeviceAbilityRecord full = Ability(kFeatureIrcut, {{73, 1}, {75, 1}, {77, 1}, {79, 1}});
    // A null record and a zeroed one are opposites: null gives all eight tabs, a zeroed record
    // only the three that need no capability.
    const struct {
        const char* what;
        const DeviceAbilityRecord* record;
        std::vector<T> tabs;
    } cases[] = {
        {"no record",
         nullptr,
         {T::Image, T::Ircut, T::PtzSerial, T::VideoLoss, T::RecordPlan, T::Motion, T::PrivacyArea, T::MaskingAlarm}},
        {"nothing supported", &bare, {T::Image, T::PtzSerial, T::RecordPlan}},
        {"IR-cut and motion", &ircutAndMotion, {T::Image, T::Ircut, T::PtzSerial, T::RecordPlan, T::Motion}},
        {"everything",
         &full,
         {T::Image, T::Ircut, T::PtzSerial, T::VideoLoss, T::RecordPlan, T::Motion, T::PrivacyArea, T::MaskingAlarm}},
    };
    for (const auto& c : cases) {
        std::vector<T> tabs;
        for (const VideoTabRow& row : VideoSheetTabs(c.record)) tabs.push_back(row.tab);
        // Compares the vectors whole, so the order of the tabs counts as well as their presence.
        EXPECT_EQ(tabs, c.tabs) << c.what;
    }
}

TEST(OsdBoxGeometry, BoxesScaleBetweenTheDeviceFrameAndTheWindow) {
    // A zero or negative side leads to the 704 x 576 frame; two positive sides are taken as they
    // are.
    const struct {
        int maxWidth, maxHeight;
        int frameWidth, frameHeight;
    } frames[] = {{0, 576, 704, 576}, {704, 0, 704, 576}, {-1, -1, 704, 576}, {1920, 1080, 1920, 1080}};
    for (const auto& f : frames) {
        const OsdFrame frame = OsdReferenceFrame(f.maxWidth, f.maxHeight);
        EXPECT_EQ(frame.width, f.frameWidth);
        EXPECT_EQ(frame.height, f.frameHeight);
    }

    // Empty text is measured from the extent: 50 + 10 by 12 + 14 gives 60 x 26. A box without a
    // width uses other margins: 150 + 40 by 16 + 10 gives 190 x 26.
    const struct {
        const char* what;
        bool empty;
        int width, height;
        SIZE extent;
        SIZE size;
    } sizes[] = {{"empty text", true, 100, 30, {50, 12}, {60, 26}},
                 {"device size", false, 120, 24, {50, 12}, {120, 24}},
                 {"time box without a width", false, 0, 24, {150, 16}, {190, 26}}};
    for (const auto& s : sizes) {
        const SIZE size = OsdBoxSize(s.empty, s.width, s.height, s.extent);
        EXPECT_EQ(size.cx, s.size.cx) << s.what;
        EXPECT_EQ(size.cy, s.size.cy) << s.what;
    }

    // 704 x 576 in a 352 x 288 window: (100, 51) shows at (50, 26) and comes back as (100, 52).
    RECT box = OsdBoxRect(100, 51, {60, 26});
    // With true the box goes from device to window: 51 x 288 / 576 is 25.5 and becomes 26. Going
    // back doubles it to 52, so a round trip can shift a box by one device pixel at this scale.
    AlphaAreaGeometry::ScaleRect(box, true, 704, 576, 352, 288);
    EXPECT_EQ(box.left, 50);
    EXPECT_EQ(box.top, 26);
    AlphaAreaGeometry::ScaleRect(box, false, 704, 576, 352, 288);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.top, 52);
}

TEST(IrcutEntryModel, ChannelIndexTimesAndTheRecordSent) {
    // 31 is accepted, while 40 and letters fall back to index 0.
    const struct {
        const char* gu;
        int index;
    } indexes[] = {{"1000000000000001-AV-0-05", 5},
                   {"1000000000000001-AV-0-40", 0},
                   {"1000000000000001-AV-0-ab", 0},
                   {"1000000000000001-AV-0-31", 31}};
    for (const auto& c : indexes) EXPECT_EQ(IrcutChannelIndex(c.gu), c.index) << c.gu;

    // 8 x 3600 + 30 x 60 = 30600.
    const TimeOfDay half = SecondsToTime(30600);
    EXPECT_EQ(half.hour, 8);
    EXPECT_EQ(half.minute, 30);
    EXPECT_EQ(half.second, 0);
    EXPECT_EQ(TimeToSeconds({23, 59, 59}), 86399);

    IrcutControlInfo stored{};
    // Six entries are filled but the count says four, so entries 4 and 5 can show what happens
    // past the count.
    stored.count = 4;
    for (int i = 0; i < 6; ++i) stored.channels[i].rtc = 100 + i;
    IrcutChannel own{};
    own.switchMode = 2;
    own.rtc = 1;

    const IrcutControlInfo one = IrcutRecordToSend(stored, 2, own, false);
    EXPECT_EQ(one.count, 4);
    EXPECT_EQ(one.channels[2].switchMode, 2);
    EXPECT_EQ(one.channels[1].rtc, 101) << "other channels travel back as they were read";

    const IrcutControlInfo all = IrcutRecordToSend(stored, 2, own, true);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(all.channels[i].switchMode, 2) << i;
    EXPECT_EQ(all.channels[4].rtc, 104) << "entries past the device's count stay";

    // A zeroed record has count 0. Sending channel 5 raises the count to 6 so that its entry is
    // covered, yet entry 0 stays zero: "all channels" reaches only as far as the count that was
    // read.
    const IrcutControlInfo unread = IrcutRecordToSend(IrcutControlInfo{}, 5, own, true);
    EXPECT_EQ(unread.count, 6);
    EXPECT_EQ(unread.channels[5].switchMode, 2);
    EXPECT_EQ(unread.channels[0].switchMode, 0);
}

}  // namespace
