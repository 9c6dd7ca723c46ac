#pragma once
// Reading the CMS pushes into the records the host hands to the client
// tables (plugins/api/ClientRecords.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "plugins/api/ClientRecords.h"

class IZXmlElement;

// The text of a child element of a CMS message; false when the child is absent.
bool MessageField(IZXmlElement* message, const char* name, std::string& text);

// Fills a zeroed record from a SubmitAlarm message. False when a required
// field is missing or actionType is 1 (the alarm is then dropped).
bool ReadAlarmRecord(IZXmlElement* message, AlarmRecord& record);
// Fills a zeroed record from ChangePuOnlineState; missing fields stay zero.
void ReadPuOnlineState(IZXmlElement* message, PuOnlineState& record);
// Fills a zeroed record from ChangeChildOnlineState; false without domainId or childState.
bool ReadChildDomainState(IZXmlElement* message, ChildDomainState& record);

// What an operator can read of a notice: longer texts from the CMS are cut to
// their first 4 KiB (whole UTF-8 characters) before any window sees them.
constexpr size_t kMaxNoticeTextBytes = 4096;
void CutNoticeText(std::string& utf8);

// The fields of a NotifyMessage, each cut by CutNoticeText; false when one of them is missing.
struct NoticeFields {
    int messageId = 0;
    std::string parameter1;
    std::string parameter2;
    std::string parameter3;
};
bool ReadNoticeFields(IZXmlElement* message, NoticeFields& fields);
