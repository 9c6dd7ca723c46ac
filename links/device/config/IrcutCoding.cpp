/*
 * Translates IR-cut settings between IrcutControlInfo and the XML of a device message. Both
 * directions use the same field tables, so an element name or record member is tied together in
 * one place. Writing emits a block for each channel within the clamped count, while reading first
 * validates the count and then picks out usable blocks by their channel number. The functions keep
 * no state between calls; parser, elements and record all belong to the caller.
 */
#include "device/config/IrcutCoding.h"

#include <algorithm>

#include "common/StringUtil.h"
#include "device/DeviceRequest.h"
#include "device/config/ConfigFields.h"
#include "xml/IZXmlParser.h"

namespace {

// Split into several tables because the fields sit at different depths: these two directly under
// `ircut`, the others inside their own child elements.
const FieldRule kModeFields[] = {ZEVO_INT(IrcutChannel, switchMode), ZEVO_INT(IrcutChannel, autoC2B)};
const FieldRule kSensitiveField[] = {ZEVO_INT(IrcutChannel, sensitive)};
const FieldRule kRtcField[] = {ZEVO_INT(IrcutChannel, rtc)};
const FieldRule kSegmentFields[] = {ZEVO_INT(IrcutSegment, open), ZEVO_INT(IrcutSegment, begin),
                                    ZEVO_INT(IrcutSegment, end)};
// ReadTimer compares against the number 7 rather than this text, so change both together or
// written timers will no longer be read back.
constexpr const char* kTimerDay = "7";

// Fails on a null element, a missing attribute or a number outside 0 to 32. An out-of-range number
// has already been stored in `count` by then, so use it only after a true result.
bool ReadCount(IZXmlElement* control, int32_t& count) {
    const char* text = control ? control->GetAttribute("count") : nullptr;
    if (!text) return false;
    count = StrToInt(text);
    return count >= 0 && count <= kMaxIrcutChannels;
}

// Takes the first matching day and ignores later ones. Usable segments are packed from index 0: if
// the second of four lacks its fields, the third lands in segments[1] and segments[3] keeps its
// earlier value.
void ReadTimer(IZXmlElement* timer, IrcutChannel& channel) {
    for (IZXmlElement* day = timer->FirstChildElement("day"); day; day = day->NextSiblingElement()) {
        // The sibling step is not limited by name, so the element name is checked again here.
        if (!IsElement(day, "day") || StrToInt(TextOrEmpty(day->GetAttribute("id"))) != 7) continue;
        int filled = 0;
        // The bound of 4 keeps `filled` inside the segment array however many segments the message
        // holds.
        for (IZXmlElement* segment = day->FirstChildElement("segment"); segment && filled < 4;
             segment = segment->NextSiblingElement()) {
            if (HasFields(segment, kSegmentFields)) ReadFields(segment, &channel.segments[filled++], kSegmentFields);
        }
        return;
    }
}

}  // namespace

void WriteIrcut(IZXmlParser* parser, IZXmlElement* parent, const IrcutControlInfo& info) {
    if (!parser || !parent) return;
    // The record holds 32 blocks; a count beyond them cannot be sent.
    int32_t count = std::clamp(info.count, 0, kMaxIrcutChannels);
    IZXmlElement* control = parser->AddChildText(parent, "ircutControl", "");
    if (!control) return;
    // States the clamped count, not the record's: 40 is sent as 32, and -1 as 0 with no channel
    // blocks.
    control->SetAttribute("count", IntToStr(count).c_str());
    for (int32_t i = 0; i < count; ++i) {
        const IrcutChannel& channel = info.channels[i];
        IZXmlElement* ircut = parser->AddChildText(control, "ircut", "");
        if (!ircut) return;
        ircut->SetAttribute("channel", IntToStr(i).c_str());
        WriteFields(parser, ircut, &channel, kModeFields);
        WriteFields(parser, parser->AddChildText(ircut, "autoSwitch", ""), &channel, kSensitiveField);
        WriteFields(parser, parser->AddChildText(ircut, "rtcSwitch", ""), &channel, kRtcField);
        IZXmlElement* timer = parser->AddChildText(ircut, "timerSwitch", "");
        IZXmlElement* day = timer ? parser->AddChildText(timer, "day", "") : nullptr;
        if (!day) continue;
        day->SetAttribute("id", kTimerDay);
        for (const IrcutSegment& segment : channel.segments)
            WriteFields(parser, parser->AddChildText(day, "segment", ""), &segment, kSegmentFields);
    }
}

// Checks the count alone; channel blocks may still be absent or get skipped by ReadIrcut.
bool HasValidIrcut(IZXmlElement* parent) {
    int32_t count = 0;
    return parent && ReadCount(parent->FirstChildElement("ircutControl"), count);
}

// Leaves the record untouched when the count is invalid. Channels without a usable block keep
// their earlier values, so the caller should initialise them.
void ReadIrcut(IZXmlElement* parent, IrcutControlInfo& info) {
    IZXmlElement* control = parent ? parent->FirstChildElement("ircutControl") : nullptr;
    int32_t count = 0;
    if (!ReadCount(control, count)) return;
    info.count = count;
    for (IZXmlElement* ircut = control->FirstChildElement("ircut"); ircut; ircut = ircut->NextSiblingElement()) {
        const char* number = ircut->GetAttribute("channel");
        if (!number) continue;
        int32_t index = StrToInt(number);
        // The index must lie below the stated count, which ReadCount has limited to the array
        // size: with count 3, channel 3 is skipped. A block failing the mode-field check is
        // skipped with its switches and timer too.
        if (index < 0 || index >= count || !HasFields(ircut, kModeFields)) continue;
        IrcutChannel& channel = info.channels[index];
        ReadFields(ircut, &channel, kModeFields);
        if (IZXmlElement* autoSwitch = ircut->FirstChildElement("autoSwitch"))
            ReadFields(autoSwitch, &channel, kSensitiveField);
        if (IZXmlElement* rtcSwitch = ircut->FirstChildElement("rtcSwitch")) ReadFields(rtcSwitch, &channel, kRtcField);
        if (IZXmlElement* timer = ircut->FirstChildElement("timerSwitch")) ReadTimer(timer, channel);
    }
}
