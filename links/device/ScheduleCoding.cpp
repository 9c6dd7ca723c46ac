/*
 * Writes a WeekSchedule as XML and reads it back. The writer creates elements only when a segment
 * needs them; the reader overwrites just the slots for which the message has a segment, so a
 * caller who wants no leftovers must clear the schedule first.
 */
#include "device/ScheduleCoding.h"

#include <cstdio>
#include <string>

#include "common/StringUtil.h"
#include "xml/IZXmlParser.h"

namespace {

// All six values at 0 mark an unused slot. The enable flag is not looked at, so it alone does not
// get a segment sent.
bool HasTime(const TimeSegment& s) {
    return s.startHour || s.startMinute || s.startSecond || s.endHour || s.endMinute || s.endSecond;
}

std::string SegmentText(const TimeSegment& s) {
    int endHour = s.endHour, endMinute = s.endMinute, endSecond = s.endSecond;
    // Replaces the whole end time, whatever minute and second accompany hour 24.
    if (endHour == 24) {
        endHour = 23;
        endMinute = 59;
        endSecond = 59;
    }
    char text[96];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d-%02d:%02d:%02d", s.startHour, s.startMinute, s.startSecond,
                  endHour, endMinute, endSecond);
    return text;
}

// "hh:mm:ss": hour from the first two characters, minute from the fourth and
// fifth, second from the seventh on.
void ReadClock(const std::string& half, int32_t& hour, int32_t& minute, int32_t& second) {
    hour = StrToInt(StrMid(half, 0, 2));
    // The length checks let a short text through with 0 for the missing parts: "08:30" has five
    // characters and gives 8, 30, 0. Without the second check, substr(6) would throw on a text
    // shorter than six.
    minute = half.size() > 3 ? StrToInt(StrMid(half, 3, 2)) : 0;
    second = half.size() > 6 ? StrToInt(half.substr(6)) : 0;
}

}  // namespace

void WriteWeekSchedule(IZXmlParser* parser, IZXmlElement* parent, const WeekSchedule& schedule) {
    if (!parser || !parent) return;
    IZXmlElement* weekDays = nullptr;
    for (int day = 0; day < kScheduleDays; ++day) {
        IZXmlElement* timeSegs = nullptr;
        for (const TimeSegment& segment : schedule.days[day]) {
            if (!HasTime(segment)) continue;
            // The day's elements are made at its first used segment and reused for the rest of
            // that day.
            if (!timeSegs) {
                if (!weekDays) weekDays = parser->AddChildText(parent, "weekDays", "");
                IZXmlElement* weekDay = weekDays ? parser->AddChildText(weekDays, "weekDay", "") : nullptr;
                if (!weekDay) return;
                weekDay->SetAttribute("Id", IntToStr(day).c_str());
                timeSegs = parser->AddChildText(weekDay, "timeSegs", "");
                if (!timeSegs) return;
            }
            IZXmlElement* timeSeg = parser->AddChildText(timeSegs, "timeSeg", SegmentText(segment).c_str());
            if (timeSeg) timeSeg->SetAttribute("enable", IntToStr(segment.enable).c_str());
        }
    }
}

void ReadWeekSchedule(IZXmlElement* parent, WeekSchedule& schedule) {
    IZXmlElement* weekDays = parent ? parent->FirstChildElement("weekDays") : nullptr;
    if (!weekDays) return;
    for (IZXmlElement* weekDay = weekDays->FirstChildElement("weekDay"); weekDay;
         weekDay = weekDay->NextSiblingElement()) {
        // NextSiblingElement is called without a name, so elements of other names are filtered out
        // here.
        const char* name = weekDay->GetName();
        const char* id = weekDay->GetAttribute("Id");
        if (!name || std::string(name) != "weekDay" || !id) continue;
        int32_t day = StrToInt(id);
        IZXmlElement* timeSegs = weekDay->FirstChildElement("timeSegs");
        if (day < 0 || day >= kScheduleDays || !timeSegs) continue;
        // Slots are filled in message order. As the writer skips unused slots, a segment written
        // from slot 2 alone comes back in slot 0.
        int index = 0;
        for (IZXmlElement* timeSeg = timeSegs->FirstChildElement("timeSeg"); timeSeg && index < kScheduleSegments;
             timeSeg = timeSeg->NextSiblingElement()) {
            const char* segName = timeSeg->GetName();
            if (!segName || std::string(segName) != "timeSeg") continue;
            TimeSegment& segment = schedule.days[day][index++];
            segment.enable = StrToInt(TextOrEmpty(timeSeg->GetAttribute("enable")));
            std::string text = TextOrEmpty(timeSeg->GetText(nullptr));
            size_t dash = text.find('-');
            // Without a dash, find returns npos: the whole text becomes the start and the end
            // stays empty.
            std::string start = text.substr(0, dash);
            std::string end = dash == std::string::npos ? std::string() : text.substr(dash + 1);
            ReadClock(start, segment.startHour, segment.startMinute, segment.startSecond);
            ReadClock(end, segment.endHour, segment.endMinute, segment.endSecond);
            // Undoes the replacement made in SegmentText; an end that was 23:59:59 from the
            // beginning also becomes 24:00:00.
            if (segment.endHour == 23 && segment.endMinute == 59 && segment.endSecond == 59) {
                segment.endHour = 24;
                segment.endMinute = 0;
                segment.endSecond = 0;
            }
        }
    }
}
