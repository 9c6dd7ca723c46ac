#pragma once
// A WeekSchedule in a device message:
//   <weekDays><weekDay Id="d"><timeSegs><timeSeg enable="e">hh:mm:ss-hh:mm:ss</timeSeg>...
// Segments whose six time values are all 0 are not written, nor are days
// without a written segment; an end of 24:00:00 travels as 23:59:59 and comes
// back as 24:00:00.
#include "device/DeviceRecords.h"
#include "xml/XmlForward.h"

// Appends `weekDays` to `parent` (nothing when no segment is written).
void WriteWeekSchedule(IZXmlParser* parser, IZXmlElement* parent, const WeekSchedule& schedule);
// Reads the `weekDays` child of `parent` into the schedule. Days and segments
// the message does not mention keep their values; a day index outside 0..7, a
// day without index or segments, and segments beyond four are ignored.
void ReadWeekSchedule(IZXmlElement* parent, WeekSchedule& schedule);
