#pragma once
// Records of the CMS pushes that the host hands to the client tables. Their
// layouts are binary formats shared by every library: little-endian, fixed
// text fields (zero-terminated, cut to the width less one byte).
#include <cstddef>
#include <cstdint>
#include <string>

class IZXmlElement;

struct AlarmRecord {
    char alarmId[32];
    char puId[32];
    char guId[32];
    char puName[64];
    char guName[64];
    int32_t alarmType;
    int32_t state;  // the alarm's handling state from the alarm query; 0 in pushed alarms
    int32_t actionType;
    char alarmTime[32];
    char data[128];
};
static_assert(sizeof(AlarmRecord) == 396, "AlarmRecord crosses library boundaries");

struct PuOnlineState {
    char puid[24];
    char domainId[32];
    int32_t puState;  // 1 online
};
static_assert(sizeof(PuOnlineState) == 60, "PuOnlineState crosses library boundaries");

struct ChildDomainState {
    int32_t kind;  // always 35, a domain node
    char nodeId[32];
    char domainId[32];
    char reserved[96];
    int32_t childState;  // 1 online
};
static_assert(sizeof(ChildDomainState) == 168, "ChildDomainState crosses library boundaries");

struct NodeRemovedNotice {
    char domainId[32];
    char nodeId[32];
};
static_assert(sizeof(NodeRemovedNotice) == 64, "NodeRemovedNotice crosses library boundaries");

constexpr int32_t kDomainNodeKind = 35;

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
