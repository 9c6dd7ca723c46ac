// The video-parameter interface against the simulated CMS: one table row per
// operation, then the schedule coding, the OSD wire order, area lists and IR-cut.
#include "device/DeviceErrors.h"
#include "device/config/ConfigErrors.h"
#include "device/tests/ConfigTestSupport.h"

using cmssim::SimElement;
using cmssim::SimMessage;

namespace {

// Every call passes this channel id, and state->Store files the prepared answers under it, so a
// stored answer and the Get that reads it must use the same one.
constexpr const char* kGu = "GU-3";

// Puts one segment into each of two different days. The rows are seed and seed + 3, modulo 8, so
// they cannot coincide: seed 1 fills rows 1 and 4, seed 3 fills rows 3 and 6.
void FillSchedule(WeekSchedule& schedule, int seed) {
    // An enabled segment from 08:00:00 to 24:00:00. It brings the end-of-day coding into the round
    // trips, since 24:00:00 travels as 23:59:59 and must come back as 24.
    schedule.days[seed % 8][0] = {1, 8, 0, 0, 24, 0, 0};
    // A disabled segment, 01:02:03 to 04:05:06, with a different number in each field so that two
    // swapped fields show up in the comparison. It has a length, so it is sent although its enable
    // is 0.
    schedule.days[(seed + 3) % 8][0] = {0, 1, 2, 3, 4, 5, 6};
}

}  // namespace

// Builds one structure per operation, then the table of rows that send and read them. The
// structures are held by shared_ptr because the rows' lambdas capture by copy: each copy still
// points to the same object, so a Get can fill `got` and the row's check can read it afterwards.
TEST_F(ConfigTest, VideoParametersTable) {
    auto encode = std::make_shared<Pair<EncodeParameter>>();
    encode->sent = {1, 25, 50, 2, 7, 1, 5, 2048, 1, 2, 1, 2, 1};
    auto display = std::make_shared<Pair<DisplayParameter>>();
    display->sent = {10, 20, 30, 40, 50};
    auto defaults = std::make_shared<DisplayParameter>();
    // No Set row writes the default picture values, so the test stores that answer itself. The 128
    // differs from the 10 to 50 in display->sent, so an answer taken from the ordinary record
    // would fail the check on sharpness.
    SimElement defaultValues;
    for (const char* name : {"contrast", "bright", "hue", "saturation", "sharpness"}) defaultValues.Add(name, 128);
    state->Store("DefDisplayParameter", kGu, defaultValues);
    auto osd = std::make_shared<Pair<OSDParameter>>();
    // The structure holds each colour right after its enable flag: 1 enable, 2 colour, 3 and 4
    // position, then 5 to 8 likewise for the text. Within these groups no number occurs twice, so
    // a field sent under the wrong name is noticed.
    osd->sent = {1, 2, 3, 4, 5, 6, 7, 8, "Gate 1", 704, 576, 1, 9, 10, 11, 12};
    auto record = std::make_shared<Pair<RecordParameter>>();
    record->sent.autoCover = 1;
    record->sent.preRecord = 5;
    record->sent.allDayEnable = 0;
    FillSchedule(record->sent.schedule, 1);
    auto motion = std::make_shared<Pair<MoveAlarmParameter>>();
    // The 2 is the number of rectangles used. The schedule starts empty here and is filled on the
    // next line; the rectangles beyond the two given are zeroed by the initialisation, which the
    // comparison of whole structures depends on.
    motion->sent = {1, 3, 10, 704, 576, 2, {{1, 2, 3, 4}, {5, 6, 7, 8}}, {}};
    FillSchedule(motion->sent.schedule, 2);
    auto hide = std::make_shared<Pair<HideParameter>>();
    // The count 3 stands directly before the rectangles in the structure, whereas the request
    // lists hideNum second, right after hideEnable.
    hide->sent = {1, 0xFF, 704, 576, 3, {{1, 1, 2, 2}, {3, 3, 4, 4}, {5, 5, 6, 6}}};
    auto lost = std::make_shared<Pair<VideoLostAlarmParameter>>();
    lost->sent.lostEnable = 1;
    lost->sent.detectInterval = 15;
    FillSchedule(lost->sent.schedule, 3);
    auto resolution = std::make_shared<Pair<ResolutionInfo>>();
    resolution->sent.resolution = 9;
    auto ircut = std::make_shared<Pair<IrcutControlInfo>>();
    ircut->sent.count = 2;
    // The four numbers before the timers are switchMode, autoC2B, sensitive and rtc, and the last
    // number of a timer is its end. The end 86399 is 24 * 3600 - 1, the last second of a day.
    ircut->sent.channels[0] = {2, 1, 3, 0, {{1, 0, 3600}, {0, 3600, 7200}, {1, 7200, 86399}, {0, 0, 0}}};
    // Leaves the timers of the second channel empty, so the round trip also covers a channel whose
    // timers are all zero.
    ircut->sent.channels[1] = {0, 0, 5, 1, {}};

    // A row gives the operation, the elements its request must carry, the call, two result codes
    // and, for some, a further check. The order matters: a Get compares its answer with what the
    // Set before it sent, so moving a Get ahead of its Set leaves it nothing to read back. Only
    // the default picture values come from the answer stored above.
    std::vector<OpRow> rows = {
        {"SetEncodeParameter",
         Envelope({"guId", "videoFormat", "frameRate", "iFrameInterval", "videoType", "resolution", "bitRateType",
                   "QpValue", "codeRate", "framePriority", "audioType", "audioEnable", "encodeLevel",
                   "audioInputMode"}),
         [=] { return video->SetEncodeParameter(kGu, kDomain, kRoute, &encode->sent); }, ZDEV_ERR_SET_ENCODE,
         ZDEV_ERR_SET_ENCODE},
        {"GetEncodeParameter", Envelope({"guId"}),
         [=] { return video->GetEncodeParameter(kGu, kDomain, kRoute, &encode->got); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_ENCODE, [=] { EXPECT_TRUE(SameBytes(encode->sent, encode->got)); }},
        {"SetDisplayParameter", Envelope({"guId", "contrast", "bright", "hue", "saturation", "sharpness"}),
         [=] { return video->SetDisplayParameter(kGu, kDomain, kRoute, &display->sent); }, ZDEV_ERR_SET_DISPLAY,
         ZDEV_ERR_SET_DISPLAY},
        {"GetDisplayParameter", Envelope({"guId"}),
         [=] { return video->GetDisplayParameter(kGu, kDomain, kRoute, &display->got, 0); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_DISPLAY, [=] { EXPECT_TRUE(SameBytes(display->sent, display->got)); }},
        {"GetDefDisplayParameter", Envelope({"guId"}),
         [=] { return video->GetDisplayParameter(kGu, kDomain, kRoute, defaults.get(), 1); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_DISPLAY, [=] { EXPECT_EQ(defaults->sharpness, 128); }},
        {"SetOSDParameter",
         Envelope({"guId", "displayTimeEnable", "timeDisplayX", "timeDisplayY", "timeDisplayColor", "displayTextEnable",
                   "textDisplayX", "textDisplayY", "textDisplayColor", "maxWidth", "maxHeight", "textDisplayData",
                   "displayStreamEnable", "timeDisplayW", "timeDisplayH", "textDisplayW", "textDisplayH"}),
         [=] { return video->SetOSDParameter(kGu, kDomain, kRoute, &osd->sent); }, ZDEV_ERR_SET_DISPLAY,
         ZDEV_ERR_SET_DISPLAY,
         [=] {
             // The colour travels fourth in its group, the text after the maxima.
             SimMessage sent = LastRequest("SetOSDParameter");
             // Looks the values up by name, which ties structure fields to elements. The structure
             // starts 1, 2, 3, 4 as enable, colour, X, Y; filling the elements in structure order
             // would put the 2 into timeDisplayX and the 4 into the colour.
             EXPECT_EQ(sent.Field("timeDisplayColor"), "2");
             EXPECT_EQ(sent.Field("timeDisplayX"), "3");
             EXPECT_EQ(sent.Field("textDisplayColor"), "6");
             EXPECT_EQ(sent.Field("textDisplayData"), "Gate 1");
         }},
        {"GetOSDParameter", Envelope({"guId"}), [=] { return video->GetOSDParameter(kGu, kDomain, kRoute, &osd->got); },
         ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_OSD, [=] { EXPECT_TRUE(SameBytes(osd->sent, osd->got)); }},
        {"SetRecordParameter", Envelope({"guId", "autoCover", "preRecord", "allDayEnable", "weekDays"}),
         [=] { return video->SetRecordParameter(kGu, kDomain, kRoute, &record->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_RECORD},
        {"GetRecordParameter", Envelope({"guId"}),
         [=] { return video->GetRecordParameter(kGu, kDomain, kRoute, &record->got); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_RECORD, [=] { EXPECT_TRUE(SameBytes(record->sent, record->got)); }},
        {"SetMoveAlarmParameter",
         Envelope({"guId", "moveEnable", "sensitiveLevel", "detectInterval", "maxWidth", "maxHeight", "detectArea",
                   "weekDays"}),
         [=] { return video->SetMoveAlarmParameter(kGu, kDomain, kRoute, &motion->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_MOTION},
        {"GetMoveAlarmParameter", Envelope({"guId"}),
         [=] { return video->GetMoveAlarmParameter(kGu, kDomain, kRoute, &motion->got); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_MOTION, [=] { EXPECT_TRUE(SameBytes(motion->sent, motion->got)); }},
        {"SetHideParameter",
         Envelope({"guId", "hideEnable", "hideNum", "hideColor", "maxWidth", "maxHeight", "hideArea"}),
         [=] { return video->SetHideParameter(kGu, kDomain, kRoute, &hide->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_HIDE,
         [=] {
             SimMessage sent = LastRequest("SetHideParameter");
             const SimElement* area = sent.Fields().Child("hideArea");
             // A failed ASSERT returns from this lambda only. That is enough to keep the missing
             // element from being dereferenced below, and the remaining rows can still run.
             ASSERT_NE(area, nullptr);
             EXPECT_EQ(area->Attribute("hideNum"), "3");
             // Three children for a count of 3: the unused rectangles of the array are not sent.
             EXPECT_EQ(area->Children().size(), 3u);
         }},
        {"GetHideParameter", Envelope({"guId"}),
         [=] { return video->GetHideParameter(kGu, kDomain, kRoute, &hide->got); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_HIDE, [=] { EXPECT_TRUE(SameBytes(hide->sent, hide->got)); }},
        {"SetVideoLostAlarmParameter", Envelope({"guId", "lostEnable", "detectInterval", "weekDays"}),
         [=] { return video->SetVideoLostAlarmParameter(kGu, kDomain, kRoute, &lost->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_VIDEO_LOST},
        {"GetVideoLostAlarmParameter", Envelope({"guId"}),
         [=] { return video->GetVideoLostAlarmParameter(kGu, kDomain, kRoute, &lost->got); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_VIDEO_LOST, [=] { EXPECT_TRUE(SameBytes(lost->sent, lost->got)); }},
        {"SetResolutionInfo", Envelope({"guId", "resolution"}),
         [=] { return video->SetResolutionInfo(kGu, kDomain, kRoute, &resolution->sent); }, ZDEV_ERR_SET_RESOLUTION, 7},
        {"GetResolutionInfo", Envelope({"guId"}),
         [=] { return video->GetResolutionInfo(kGu, kDomain, kRoute, &resolution->got); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_RESOLUTION, [=] { EXPECT_EQ(resolution->got.resolution, 9); }},
        {"SetIrcutControlInfo", Envelope({"guId", "ircutControl"}),
         [=] { return video->SetIrcutControlInfo(kGu, kDomain, kRoute, &ircut->sent); }, ZDEV_ERR_NO_ANSWER, 7},
        {"GetIrcutControlInfo", Envelope({"guId"}),
         [=] { return video->GetIrcutControlInfo(kGu, kDomain, kRoute, &ircut->got); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_IRCUT, [=] { EXPECT_TRUE(SameBytes(ircut->sent, ircut->got)); }},
    };
    RunRows(*this, sim, *state, clock, rows);
    ExpectRequestsWellFormed(sim);
    // Only the encode Get goes out without a channel id.
    EXPECT_NE(video->GetEncodeParameter(nullptr, kDomain, kRoute, &encode->got), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(video->GetDisplayParameter(nullptr, kDomain, kRoute, &display->got, 0), ZDEV_ERR_ARGUMENT);
}

// Follows a schedule out to the request and back, then feeds the reader an answer made by hand.
// The first Get reads what the first Set left behind, so nothing may store another RecordParameter
// between them.
TEST_F(ConfigTest, ScheduleCodingOnTheWire) {
    RecordParameter plan{};
    plan.schedule.days[3][0] = {1, 8, 0, 0, 24, 0, 0};  // to the end of the day
    plan.schedule.days[3][1] = {0, 0, 0, 0, 0, 0, 0};   // empty: not sent
    // Disabled but with a length, so it is sent with enable 0. Whether a segment travels depends
    // on its times and not on its enable flag, as the enabled but empty one in day 5 shows from
    // the other side.
    plan.schedule.days[3][2] = {0, 12, 30, 15, 23, 59, 59};
    plan.schedule.days[5][0] = {1, 0, 0, 0, 0, 0, 0};  // enabled but empty: not sent
    ASSERT_EQ(video->SetRecordParameter(kGu, kDomain, kRoute, &plan), 0);
    SimMessage sent = LastRequest("SetRecordParameter");
    const SimElement* weekDays = sent.Fields().Child("weekDays");
    ASSERT_NE(weekDays, nullptr);
    // Day 5 holds nothing but an empty segment, so the whole day is left out and day 3 remains
    // alone.
    ASSERT_EQ(weekDays->Children().size(), 1u);
    const SimElement& day = weekDays->Children()[0];
    EXPECT_EQ(day.Attribute("Id"), "3");
    const auto& segments = day.Child("timeSegs")->Children();
    // Three slots were written and the empty middle one is skipped, so slot 2 of the structure
    // becomes the second segment of the request.
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].Text(), "08:00:00-23:59:59");
    EXPECT_EQ(segments[0].Attribute("enable"), "1");
    // This end really was 23:59:59, yet it looks the same as the 24:00:00 of the first segment.
    // The reader cannot tell the two apart, which is why this one comes back as 24:00:00 below.
    EXPECT_EQ(segments[1].Text(), "12:30:15-23:59:59");
    EXPECT_EQ(segments[1].Attribute("enable"), "0");

    // Both ends of the day come back as 24:00:00, into the segments in order.
    RecordParameter back{};
    ASSERT_EQ(video->GetRecordParameter(kGu, kDomain, kRoute, &back), 0);
    EXPECT_EQ(back.schedule.days[3][0].endHour, 24);
    // Slot 1 now has the 12:30:15 that was set in slot 2, because the empty slot between was never
    // sent. A plan with gaps therefore does not survive a Set and a Get slot for slot.
    EXPECT_EQ(back.schedule.days[3][1].startHour, 12);
    EXPECT_EQ(back.schedule.days[3][1].endHour, 24);
    EXPECT_EQ(back.schedule.days[3][1].endMinute, 0);

    // An all-empty schedule sends no weekDays at all.
    RecordParameter none{};
    ASSERT_EQ(video->SetRecordParameter(kGu, kDomain, kRoute, &none), 0);
    EXPECT_EQ(LastRequest("SetRecordParameter").Fields().Child("weekDays"), nullptr);

    // Days arrive in any order and fill the rows their Id names; strays are ignored.
    SimElement answer;
    SimElement& days = answer.Add("weekDays");
    // Id 9 names no row of the schedule and must be skipped without failing the answer or
    // disturbing the days around it.
    for (const char* id : {"6", "9", "0"}) {
        SimElement& weekDay = days.Add("weekDay");
        weekDay.SetAttribute("Id", id);
        SimElement& segs = weekDay.Add("timeSegs");
        // Segment i starts at hour i and ends at 5, so a start hour read back tells which segment
        // landed in the slot: slot 3 must show 3.
        for (int i = 0; i < 5; ++i)
            segs.Add("timeSeg", "0" + std::to_string(i) + ":00:00-05:00:00").SetAttribute("enable", "1");
    }
    state->Store("RecordParameter", kGu, answer);
    RecordParameter read{};
    // A mark in a day the answer does not mention. It is still there after the Get, so the reader
    // writes only the days it was given; a caller who wants the others empty has to clear the
    // structure first.
    read.schedule.days[1][0].enable = 77;
    ASSERT_EQ(video->GetRecordParameter(kGu, kDomain, kRoute, &read), 0);
    EXPECT_EQ(read.schedule.days[6][3].startHour, 3);
    EXPECT_EQ(read.schedule.days[0][0].endHour, 5);
    EXPECT_EQ(read.schedule.days[1][0].enable, 77);
}

// Checks how the rectangle lists of motion and hide areas are counted, cut off and read back. The
// motion and hide structures are handled by separate calls, but both stop at five rectangles.
TEST_F(ConfigTest, AreaLists) {
    // No rectangles: no area element; more than five are never sent.
    MoveAlarmParameter motion{};
    ASSERT_EQ(video->SetMoveAlarmParameter(kGu, kDomain, kRoute, &motion), 0);
    EXPECT_EQ(LastRequest("SetMoveAlarmParameter").Fields().Child("detectArea"), nullptr);
    // Only the count is raised and the rectangles stay all zero. Five are sent nevertheless: the
    // count decides how many go out, not whether a rectangle has a size.
    motion.areaCount = 9;
    ASSERT_EQ(video->SetMoveAlarmParameter(kGu, kDomain, kRoute, &motion), 0);
    SimMessage sent = LastRequest("SetMoveAlarmParameter");
    ASSERT_NE(sent.Fields().Child("detectArea"), nullptr);
    EXPECT_EQ(sent.Fields().Child("detectArea")->Children().size(), 5u);

    // An area element without rect empties the list; a missing one leaves it.
    SimElement empty;
    empty.Add("detectArea");
    state->Store("MoveAlarmParameter", kGu, empty);
    MoveAlarmParameter read{};
    // A count left over from earlier, so that the 0 read below has to come from the empty
    // detectArea element and not from the initialisation.
    read.areaCount = 4;
    ASSERT_EQ(video->GetMoveAlarmParameter(kGu, kDomain, kRoute, &read), 0);
    EXPECT_EQ(read.areaCount, 0);
    // The hide count goes out as the element and the attribute, both within 0-5.
    struct HideCase {
        int32_t count;
        const char* sent;
    };
    // The counts lie above the limit, on it, within it and below zero. 9 is sent as 5 and -3 as 0;
    // with 0 the hideNum element is still sent but the hideArea element is dropped.
    for (HideCase c : {HideCase{9, "5"}, HideCase{5, "5"}, HideCase{2, "2"}, HideCase{-3, "0"}}) {
        HideParameter sentHide{};
        sentHide.hideNum = c.count;
        ASSERT_EQ(video->SetHideParameter(kGu, kDomain, kRoute, &sentHide), 0) << c.count;
        SimMessage sentMessage = LastRequest("SetHideParameter");
        EXPECT_EQ(sentMessage.Field("hideNum"), c.sent) << c.count;
        const SimElement* area = sentMessage.Fields().Child("hideArea");
        // Wrapped in std::string because comparing the two char pointers directly would compare
        // addresses and not text.
        if (std::string(c.sent) == "0") {
            EXPECT_EQ(area, nullptr) << c.count;
        } else {
            ASSERT_NE(area, nullptr) << c.count;
            EXPECT_EQ(area->Attribute("hideNum"), c.sent);
            EXPECT_EQ(std::to_string(area->Children().size()), c.sent);
        }
    }

    // An answer without a hideArea element. The Get succeeds and the 2 set beforehand stays,
    // unlike an element that is present but empty, which sets the motion count to 0.
    state->Store("HideParameter", kGu, SimElement());
    HideParameter hide{};
    hide.hideNum = 2;
    ASSERT_EQ(video->GetHideParameter(kGu, kDomain, kRoute, &hide), 0);
    EXPECT_EQ(hide.hideNum, 2);

    // Seven rects: five read; a rect without a coordinate reads it as 0.
    SimElement many;
    SimElement& area = many.Add("hideArea");
    for (int i = 0; i < 7; ++i) {
        SimElement& rect = area.Add("rect");
        rect.Add("left", i);
        // Rectangle 1 goes without its top, which would otherwise be 11.
        if (i != 1) rect.Add("top", 10 + i);
        rect.Add("right", 20 + i);
        rect.Add("bottom", 30 + i);
    }
    // Contradicts the seven rectangles on purpose. The count read back is 5, so it follows the
    // rectangles taken from the list and not this element.
    many.Add("hideNum", 1);
    state->Store("HideParameter", kGu, many);
    ASSERT_EQ(video->GetHideParameter(kGu, kDomain, kRoute, &hide), 0);
    EXPECT_EQ(hide.hideNum, 5);
    EXPECT_EQ(hide.areas[1].top, 0);
    EXPECT_EQ(hide.areas[4].bottom, 34);
}

// Checks the nesting and order of the elements a Set builds, then how a Get treats channel counts
// and blocks that do not match them.
TEST_F(ConfigTest, IrcutEncoding) {
    IrcutControlInfo info{};
    info.count = 1;
    info.channels[0] = {2, 1, 4, 1, {{1, 3600, 7200}, {0, 1, 2}, {1, 3, 4}, {0, 5, 6}}};
    ASSERT_EQ(video->SetIrcutControlInfo(kGu, kDomain, kRoute, &info), 0);
    SimMessage sent = LastRequest("SetIrcutControlInfo");
    const SimElement* control = sent.Fields().Child("ircutControl");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Attribute("count"), "1");
    ASSERT_EQ(control->Children().size(), 1u);
    const SimElement& ircut = control->Children()[0];
    EXPECT_EQ(ircut.Attribute("channel"), "0");
    Names names;
    for (const SimElement& child : ircut.Children()) names.push_back(child.Name());
    // Compares the names as a sequence, so an element in the wrong place fails just as a missing
    // one does.
    EXPECT_EQ(names, (Names{"switchMode", "autoC2B", "autoSwitch", "rtcSwitch", "timerSwitch"}));
    EXPECT_EQ(ircut.Child("autoSwitch")->ChildText("sensitive"), "4");
    EXPECT_EQ(ircut.Child("rtcSwitch")->ChildText("rtc"), "1");
    const SimElement* day = ircut.Child("timerSwitch")->Child("day");
    ASSERT_NE(day, nullptr);
    // The id is not taken from the structure: none of the values set above is 7. All four timers
    // sit under this one day element.
    EXPECT_EQ(day->Attribute("id"), "7");
    // Timers whose first number is 0 are sent as well, so the list is always four long here and a
    // timer keeps its position.
    ASSERT_EQ(day->Children().size(), 4u);
    EXPECT_EQ(day->Children()[0].ChildText("end"), "7200");

    // Counts outside 0..32 fail; a block whose channel is not below the count is ignored.
    for (const char* count : {"33", "-1"}) {
        SimElement bad;
        bad.Add("ircutControl").SetAttribute("count", count);
        state->Store("IrcutControlInfo", kGu, bad);
        IrcutControlInfo read{};
        EXPECT_EQ(video->GetIrcutControlInfo(kGu, kDomain, kRoute, &read), ZDEV_ERR_GET_IRCUT) << count;
    }
    SimElement answer;
    SimElement& list = answer.Add("ircutControl");
    list.SetAttribute("count", "1");
    // Channel 1 comes first although the count is 1. It is skipped, and the block for channel 0
    // behind it is still read, so blocks are placed by their channel attribute and not by their
    // position.
    for (const char* channel : {"1", "0"}) {
        SimElement& block = list.Add("ircut");
        block.SetAttribute("channel", channel);
        block.Add("switchMode", 1);
        block.Add("autoC2B", 1);
    }
    state->Store("IrcutControlInfo", kGu, answer);
    IrcutControlInfo read{};
    ASSERT_EQ(video->GetIrcutControlInfo(kGu, kDomain, kRoute, &read), 0);
    EXPECT_EQ(read.count, 1);
    EXPECT_EQ(read.channels[0].switchMode, 1);
    EXPECT_EQ(read.channels[1].switchMode, 0);
}

// The range calls take no channel id or route, just the two structures to fill. The second half
// checks that a failed Get changes nothing in the caller's record.
TEST_F(ConfigTest, RangesAndRequiredElements) {
    EncodeParameter low{}, high{};
    EXPECT_EQ(video->GetEncodeRange(&low, &high), 0);
    EXPECT_EQ(high.codeRate, 10485760);
    EXPECT_EQ(low.frameRate, 1);
    OSDParameter osdLow{}, osdHigh{};
    // A mark in a field for which the call gives no range: it must still be 99 afterwards, so the
    // call fills single fields and does not overwrite the whole structure.
    osdHigh.maxWidth = 99;
    EXPECT_EQ(video->GetOSDRange(&osdLow, &osdHigh), 0);
    EXPECT_EQ(osdHigh.textDisplayY, 1024);
    EXPECT_EQ(osdHigh.maxWidth, 99);

    // An OSD answer lacking one element fails and leaves the record as it was.
    OSDParameter osd = {1, 2, 3, 4, 5, 6, 7, 8, "x", 9, 10, 11, 12, 13, 14, 15};
    ASSERT_EQ(video->SetOSDParameter(kGu, kDomain, kRoute, &osd), 0);
    // Takes a copy of the complete record the Set left behind, removes one element and stores the
    // copy again, so the answer differs from a good one in that element alone.
    SimElement stored = *state->Stored("OSDParameter", kGu);
    stored.RemoveChild("textDisplayH");
    state->Store("OSDParameter", kGu, stored);
    OSDParameter read{};
    EXPECT_EQ(video->GetOSDParameter(kGu, kDomain, kRoute, &read), ZDEV_ERR_GET_OSD);
    // The stored answer has 1 here. The missing element is the last one a Set lists, so a reader
    // that filled the record as it went along would already have written this field before
    // failing.
    EXPECT_EQ(read.displayTimeEnable, 0);
}
