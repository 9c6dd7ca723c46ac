#pragma once
// The IR-cut control of up to 32 channels in a device message:
//   <ircutControl count="n"><ircut channel="i"><switchMode/><autoC2B/>
//     <autoSwitch><sensitive/></autoSwitch><rtcSwitch><rtc/></rtcSwitch>
//     <timerSwitch><day id="7"><segment><open/><begin/><end/></segment>x4</day></timerSwitch>
//   </ircut>...</ircutControl>
#include "device/config/ConfigRecords.h"
#include "xml/XmlForward.h"

// Appends `ircutControl` for the first `count` channels (count kept within 0..32).
void WriteIrcut(IZXmlParser* parser, IZXmlElement* parent, const IrcutControlInfo& info);
// Whether `parent` carries an `ircutControl` with a count of 0 to 32.
bool HasValidIrcut(IZXmlElement* parent);
// Reads the count and every well-formed channel block below it.
void ReadIrcut(IZXmlElement* parent, IrcutControlInfo& info);
