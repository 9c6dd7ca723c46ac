// The weekly schedule in device messages, both ways.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "device/ScheduleCoding.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

namespace {

// Gives each test its own parser and a helper for each direction: Written turns a schedule into
// message text, Read turns message text into a schedule. A mistake made alike in both directions
// would pass a round trip but not these.
class ScheduleCodingTest : public ::testing::Test {
protected:
    void SetUp() override {
        parser = ZevoCreateParser();
        ASSERT_NE(parser, nullptr);
    }
    void TearDown() override { parser->Release(); }

    std::string Written(const WeekSchedule& schedule) {
        IZXmlDocument* document = nullptr;
        IZXmlElement* root = parser->CreateMessage(&document, "SetRecordParameter");
        WriteWeekSchedule(parser, root, schedule);
        ZXmlPtr<IZXmlDocument> owner(document);
        // The first call, without a buffer, only yields the length; the second needs one character
        // more for the terminator, which the resize then cuts off.
        int length = document->Print(nullptr, 0);
        std::string text(static_cast<size_t>(length) + 1, '\0');
        document->Print(&text[0], length + 1);
        text.resize(static_cast<size_t>(length));
        std::string compact;
        // Makes the expected text independent of indentation. The space before an attribute goes
        // too, so weekDay Id="2" has to be looked for as weekDayId="2".
        for (char c : text)
            if (c != '\n' && c != ' ') compact += c;
        return compact;
    }
    // The schedule begins as a copy of start, so a slot that the reader leaves alone can be told
    // from one it has cleared.
    WeekSchedule Read(const std::string& body, const WeekSchedule& start) {
        ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
        EXPECT_EQ(document->Parse(("<message type=\"x\">" + body + "</message>").c_str()), 0);
        WeekSchedule schedule = start;
        ReadWeekSchedule(document->FirstChildElement("message"), schedule);
        return schedule;
    }

    IZXmlParser* parser = nullptr;
};

WeekSchedule Zeroed() {
    WeekSchedule schedule;
    // This and the memcmp calls below work on raw bytes, so WeekSchedule and TimeSegment must stay
    // plain data without members such as std::string.
    std::memset(&schedule, 0, sizeof schedule);
    return schedule;
}

TEST_F(ScheduleCodingTest, WritesOnlyDaysAndSegmentsThatHoldTimes) {
    WeekSchedule schedule = Zeroed();
    EXPECT_EQ(Written(schedule).find("weekDays"), std::string::npos);

    // The fields are enable, then start and end as hour, minute, second. An end of 24:00:00 is
    // written as 23:59:59, and the empty slots 0 and 2 leave no element behind.
    schedule.days[2][1] = {1, 8, 0, 0, 24, 0, 0};
    schedule.days[2][3] = {0, 0, 0, 0, 0, 0, 5};
    schedule.days[7][0] = {1, 0, 0, 0, 0, 0, 0};  // an enable alone is an empty segment
    std::string text = Written(schedule);
    // The text runs from the opening to the closing weekDays, so an element for day 7 or for an
    // empty slot would break the match.
    EXPECT_NE(text.find("<weekDays><weekDayId=\"2\"><timeSegs>"
                        "<timeSegenable=\"1\">08:00:00-23:59:59</timeSeg>"
                        "<timeSegenable=\"0\">00:00:00-00:00:05</timeSeg>"
                        "</timeSegs></weekDay></weekDays>"),
              std::string::npos)
        << text;
}

TEST_F(ScheduleCodingTest, RoundTripKeepsTheEndOfTheDay) {
    WeekSchedule schedule = Zeroed();
    // The end goes out as 23:59:59 and must come back as 24:00:00 for the byte comparison to hold.
    schedule.days[0][0] = {1, 0, 0, 0, 24, 0, 0};
    schedule.days[5][2] = {0, 12, 30, 15, 13, 45, 59};
    IZXmlDocument* document = nullptr;
    IZXmlElement* root = parser->CreateMessage(&document, "x");
    ZXmlPtr<IZXmlDocument> owner(document);
    WriteWeekSchedule(parser, root, schedule);
    WeekSchedule back = Zeroed();
    ReadWeekSchedule(root, back);
    // Segments fill a day from the first on reading.
    EXPECT_EQ(std::memcmp(&back.days[0][0], &schedule.days[0][0], sizeof(TimeSegment)), 0);
    EXPECT_EQ(back.days[5][0].startHour, 12);
    EXPECT_EQ(back.days[5][0].startSecond, 15);
    EXPECT_EQ(back.days[5][0].endMinute, 45);
}

TEST_F(ScheduleCodingTest, ReadingIgnoresWhatHasNoPlace) {
    WeekSchedule start = Zeroed();
    start.days[1][0] = {1, 1, 1, 1, 2, 2, 2};
    // The nines show that a segment read into this slot replaces every field checked below, not
    // just those that differ from zero.
    start.days[3][3] = {1, 9, 9, 9, 9, 9, 9};
    WeekSchedule schedule = Read(
        "<weekDays>"
        "<weekDay Id=\"9\"><timeSegs><timeSeg enable=\"1\">01:00:00-02:00:00</timeSeg></timeSegs></weekDay>"
        "<weekDay><timeSegs><timeSeg enable=\"1\">01:00:00-02:00:00</timeSeg></timeSegs></weekDay>"
        "<weekDay Id=\"1\"/>"
        "<weekDay Id=\"3\"><timeSegs>"
        "<timeSeg enable=\"1\">00:00:01-00:00:02</timeSeg><timeSeg enable=\"0\">x</timeSeg>"
        "<timeSeg>10:20:30</timeSeg><timeSeg enable=\"1\">23:00:00-23:59:59</timeSeg>"
        "<timeSeg enable=\"1\">05:00:00-06:00:00</timeSeg>"
        "</timeSegs></weekDay></weekDays>",
        start);
    EXPECT_EQ(std::memcmp(&schedule.days[1][0], &start.days[1][0], sizeof(TimeSegment)), 0);
    const TimeSegment& first = schedule.days[3][0];
    EXPECT_EQ(first.endSecond, 2);
    // Text that can't be read still uses up its slot, with zero times, so the segments after it
    // don't move forward.
    const TimeSegment& garbage = schedule.days[3][1];
    EXPECT_EQ(garbage.enable, 0);
    EXPECT_EQ(garbage.startHour, 0);
    // Without a dash the text is taken as the start alone, and the end stays zero.
    const TimeSegment& noEnd = schedule.days[3][2];
    EXPECT_EQ(noEnd.startMinute, 20);
    EXPECT_EQ(noEnd.startSecond, 30);
    EXPECT_EQ(noEnd.endHour, 0);
    const TimeSegment& last = schedule.days[3][3];
    EXPECT_EQ(last.startHour, 23);
    EXPECT_EQ(last.endHour, 24);
    EXPECT_EQ(last.endMinute, 0);
    // Days 1 and 3 are left out because they hold enabled segments. An entry without an Id that
    // was taken for day 0, or a fifth segment of day 3 running over into day 4, would show up
    // here.
    for (int day : {0, 2, 4, 5, 6, 7}) {
        for (const TimeSegment& segment : schedule.days[day]) EXPECT_EQ(segment.enable, 0);
    }
}

}  // namespace
