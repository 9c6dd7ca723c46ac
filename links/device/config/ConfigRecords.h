/*
 * Gives the configuration requests plain memory to fill or send, with a layout held in place by
 * the compile-time checks at the end. Most single values and texts are reached by offset and width
 * through the rules in ConfigTables.h, whose macros also turn a member's name into its element
 * name, so renaming such a member changes the message. Repeated items sit in arrays of fixed
 * capacity, with a count beside those whose number varies. Adding, removing or resizing a member
 * of a checked record stops the build until its size is updated.
 */
#pragma once
// Fixed records of the device, video, alarm and PTZ configuration interfaces.
// The caller allocates, zero-fills and owns them; integers are signed 32-bit
// little-endian; texts are zero-terminated in fields of fixed width. A Get
// writes only the fields its answer carries.
#include <cstddef>
#include <cstdint>

#include "device/DeviceRecords.h"
#include "device/config/AlarmRecord.h"

// ---- Device parameters -------------------------------------------------------

struct DeviceInfo {
    char manuInfo[64];
    char releaseDate[32];
    char devVersion[64];
    int32_t puType;
    int32_t puSubType;
    char hwVersion[64];
    // Stands before diNum and doNum here but after them in kDeviceInfoFields; each row has its own
    // offset, so the two orders are independent.
    int32_t channelNum;
    int32_t diNum;
    int32_t doNum;
    int32_t RS485Num;
    int32_t RS232Num;
};

struct PlatformInfo {
    char cmsIp[128];
    int32_t cmsPort;
    char mdsIp[128];
    int32_t mdsPort;
    int32_t protocol;
    int32_t isConCms;
};

struct DiskEntry {
    // Has no row in kDiskFields, so ReadFields with that table leaves it as it was; it has to be
    // filled separately.
    int32_t diskNo;
    int32_t diskType;
    int32_t diskStatus;
    int32_t totalSize;
    int32_t freeSize;
    int32_t isBackup;
    int32_t sysFileType;
};

constexpr int kMaxDisks = 16;
struct DiskInfo {
    // A loop over disks must stay within kMaxDisks, whatever number stands here.
    int32_t diskNum;
    DiskEntry disks[kMaxDisks];
};

struct NetworkEntry {
    char ip[128];
    char netmask[128];
    char gateway[128];
    int32_t dhcpEnable;
    char mac[128];
};

constexpr int kNetworkInterfaces = 3;
struct NetworkInfo {
    // There is no count, as the index itself carries the type, 0 to 2. An entry takes 4 * 128 + 4
    // = 516 bytes, so entry 2 starts at 1032 and mainDns at 1548.
    NetworkEntry entries[kNetworkInterfaces];  // entry t: the interface of type t
    char mainDns[128];
    char backupDns[128];
    int32_t autoDnsEnable;
    int32_t cmdPort;
    int32_t dataPort;
    int32_t webPort;
};

struct DeviceTime {
    char time[64];
    int32_t timeZone;
    int32_t syncEnable;
    int32_t setFlag;  // sent, never read back
};

struct DeviceNTPInfo {
    char ntpServerIp[128];
    int32_t timeZone;
    int32_t timeInterval;
    int32_t ntpEnable;
    int32_t dstEnable;
    char reserve[64];
};

struct SerialParameter {
    int32_t serialNo;
    int32_t baudRate;
    int32_t dataBit;
    int32_t stopBit;
    int32_t verify;
};

struct FTPParameter {
    char ftpIp[128];
    int32_t ftpPort;
    char ftpUsr[64];
    char ftpPwd[64];
    char ftpPath[64];
};

struct SMTPParameter {
    char mailIp[128];
    int32_t mailPort;
    char mailAddr[128];
    char mailUsr[64];
    char mailPwd[64];
    char mailRctp1[64];
    char mailRctp2[64];
    char mailRctp3[64];
    int32_t SSLEnable;
};

struct UPNPParameter {
    char upnpIp[128];
    int32_t upnpEnable;
    int32_t upnpEthNo;
    int32_t upnpModel;
    int32_t upnpRefreshTime;
    int32_t upnpDataPort;
    int32_t upnpWebPort;
    int32_t upnpDataPortResult;
    int32_t upnpWebPortResult;
};

struct PPPOEInfo {
    int32_t pppoeEnable;
    char pppoeIp[128];
    char pppoeAccount[64];
    char pppoePasswd[64];
    int32_t pppoeInterface;
};

struct DdnsConfig {
    int32_t open;
    int32_t type;
    int32_t port;
    int32_t times;
    char account[64];
    char userName[64];
    char password[64];
};

// ---- Video parameters --------------------------------------------------------

struct EncodeParameter {
    int32_t videoFormat;
    int32_t frameRate;
    int32_t iFrameInterval;
    int32_t videoType;
    int32_t resolution;
    int32_t bitRateType;
    int32_t QpValue;
    int32_t codeRate;
    int32_t framePriority;
    int32_t audioType;
    int32_t audioEnable;
    int32_t encodeLevel;
    int32_t audioInputMode;
};

struct DisplayParameter {
    int32_t contrast;
    int32_t bright;
    int32_t hue;
    int32_t saturation;
    int32_t sharpness;
};

// The colour comes second in each group here, fourth on the wire.
struct OSDParameter {
    int32_t displayTimeEnable;
    int32_t timeDisplayColor;
    int32_t timeDisplayX;
    int32_t timeDisplayY;
    int32_t displayTextEnable;
    int32_t textDisplayColor;
    int32_t textDisplayX;
    int32_t textDisplayY;
    char textDisplayData[64];
    // Lies at offset 96: eight integers (32 bytes) and 64 bytes of text come first. The last
    // assert checks this offset.
    int32_t maxWidth;
    int32_t maxHeight;
    int32_t displayStreamEnable;
    int32_t timeDisplayW;
    int32_t timeDisplayH;
    int32_t textDisplayW;
    int32_t textDisplayH;
};

struct AreaRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Raising this adds 16 bytes per area to three records and trips their size checks; ReadAreas is
// held to five as well.
constexpr int kMaxAreas = 5;

struct RecordParameter {
    int32_t autoCover;
    int32_t preRecord;
    int32_t allDayEnable;
    // Takes 896 bytes, the asserted 908 less three integers. It has no row in kRecordFields, so
    // reading or writing with that table does not touch it.
    WeekSchedule schedule;
};

struct MoveAlarmParameter {
    int32_t moveEnable;
    int32_t sensitiveLevel;
    int32_t detectInterval;
    int32_t maxWidth;
    int32_t maxHeight;
    // Not a row of kMotionFields; it says how many entries at the front of areas are valid, 0 to
    // 5, and has the type ReadAreas needs for its count.
    int32_t areaCount;
    AreaRect areas[kMaxAreas];
    WeekSchedule schedule;
};

struct HideParameter {
    int32_t hideEnable;
    int32_t hideColor;
    int32_t maxWidth;
    int32_t maxHeight;
    // Goes out as an element of its own through kSetHideFields, so set it together with areas.
    int32_t hideNum;
    AreaRect areas[kMaxAreas];
};

struct VideoLostAlarmParameter {
    int32_t lostEnable;
    int32_t detectInterval;
    WeekSchedule schedule;
};

struct ResolutionInfo {
    int32_t resolution;
};

// Times of day in seconds after midnight.
struct IrcutSegment {
    int32_t open;
    // For example, 06:30 is 6 * 3600 + 30 * 60 = 23400.
    int32_t begin;
    int32_t end;
};

// switchMode: 0 automatic by `sensitive`, 1 manual by `rtc`, 2 timed by the segments.
struct IrcutChannel {
    int32_t switchMode;
    int32_t autoC2B;
    int32_t sensitive;
    int32_t rtc;
    IrcutSegment segments[4];
};

constexpr int kMaxIrcutChannels = 32;
struct IrcutControlInfo {
    int32_t count;  // valid channel blocks, 0 to 32
    // A block is four integers and four segments of 12 bytes, 64 in all, so block c starts at 4 +
    // 64 * c and the last one, 31, at 1988.
    IrcutChannel channels[kMaxIrcutChannels];
};

// ---- Alarm configuration -----------------------------------------------------

struct IoAlarmParameter {
    int32_t ioEnable;
    int32_t detectInterval;
    int32_t ioType;
    WeekSchedule schedule;
};

struct HideAlarmParameter {
    int32_t hideEnable;
    int32_t detectInterval;
    int32_t maxWidth;
    int32_t maxHeight;
    // Lies at offset 16, not 20 as in MoveAlarmParameter, which has sensitiveLevel in addition;
    // one record cannot be read as the other.
    int32_t areaCount;
    AreaRect areas[kMaxAreas];
    WeekSchedule schedule;
};

// The linkage of one alarm type; the channel texts travel unconverted.
struct JointParameter {
    char recordEnableChannel[128];
    int32_t recordSecond;
    int32_t beepEnable;
    int32_t beepSecond;
    char outputEnableChannel[128];
    int32_t outputTimes;
    char snapEnableChannel[128];
    int32_t snapInterval;
    int32_t snapTimes;
    int32_t emailEnable;
};

// The query of one page of the CMS alarm log.
struct AlarmQuery {
    char begin[32];
    char end[32];
    // Bits are combined: 1 + 4 = 5 asks for motion and masking alarms, 15 for all four kinds.
    int32_t alarmType;   // mask: 1 motion, 2 video loss, 4 masking, 8 alarm input
    int32_t alarmState;  // mask: 1 untreated, 2 treated
    int32_t pageSize;
    int32_t startRow;
};

struct AlarmDealInfo {
    // Has no row in kDealFields; GetAlarmState and DealAlarm take the alarm id as an argument of
    // their own.
    char alarmId[32];
    char operatorName[32];
    char dealTime[32];
    char description[256];
};

// An alarm output: how long, and the text handed to the device.
struct AlarmLinkIOParam {
    int32_t timeLen;
    char data[256];
};

// ---- PTZ configuration (packed: the device's byte layout) --------------------

struct PTZParameter {
    int32_t baudRate;
    int32_t dataBit;
    int32_t stopBit;
    int32_t verify;
    int32_t ptzProt;
    int32_t ptzAddr;
};

#pragma pack(push, 1)
// Made of bytes only, so packing changes nothing here: 1 + 64 + 1 + 1 = 67. The name's width
// counts bytes, not characters: 63 bytes and the final zero hold 21 characters of three UTF-8
// bytes.
struct PresetPoint {
    uint8_t presetNo;
    char presetName[64];
    uint8_t speed;
    uint8_t dwellTime;
};

constexpr int kMaxCruisePoints = 32;
struct CruiseWay {
    uint8_t flag;  // cleared when the cruise ways are listed
    uint8_t cruiseNo;
    char cruiseName[64];
    // Valid entries at the front of points, 0 to 32. The byte could hold up to 255, so a count
    // taken from a message needs a bound before it limits a loop.
    uint8_t pointCount;
    // The members before the array take 1 + 1 + 64 + 1 = 67 bytes, so point i starts at 67 + 67 *
    // i, and the way ends at 67 + 32 * 67 = 2211.
    PresetPoint points[kMaxCruisePoints];
};

constexpr int kMaxCruiseWays = 16;
struct CruiseWaySet {
    uint8_t count;
    // Numbers run from 1 to 16, and 0 has no slot. With only ways 1 and 3 present, ways[1] lies
    // unused between them, so look a way up by number, not by position.
    CruiseWay ways[kMaxCruiseWays];  // cruise way n in ways[n - 1]
};

struct CruiseCapability {
    uint8_t suppMask;
    uint8_t maxWayNum;
    uint8_t maxNameLen;
    uint8_t maxPresetNum;
    uint8_t minPresetNo;
    uint8_t maxPresetNo;
    // Packing puts this at offset 6, right after six single bytes; natural alignment would move it
    // to 8 and make the record 24 bytes. An int32_t pointer to it would be misaligned, so copy the
    // value instead.
    int32_t minSpeed;
    int32_t maxSpeed;
    int32_t minDwelltime;
    int32_t maxDwelltime;
};
#pragma pack(pop)

struct Control3DParameter {
    int32_t xOffset;
    int32_t yOffset;
    int32_t amplify;
};

// The sizes include any padding. Here three texts of 64, one of 32 and seven integers give 192 +
// 32 + 28 = 252.
static_assert(sizeof(DeviceInfo) == 252, "DeviceInfo is 252 bytes");
static_assert(sizeof(PlatformInfo) == 272, "PlatformInfo is 272 bytes");
static_assert(sizeof(DiskInfo) == 452, "DiskInfo is 452 bytes");
static_assert(sizeof(NetworkInfo) == 1820, "NetworkInfo is 1820 bytes");
static_assert(sizeof(DeviceTime) == 76, "DeviceTime is 76 bytes");
static_assert(sizeof(DeviceNTPInfo) == 208, "DeviceNTPInfo is 208 bytes");
static_assert(sizeof(SerialParameter) == 20, "SerialParameter is 20 bytes");
static_assert(sizeof(FTPParameter) == 324, "FTPParameter is 324 bytes");
static_assert(sizeof(SMTPParameter) == 584, "SMTPParameter is 584 bytes");
static_assert(sizeof(UPNPParameter) == 160, "UPNPParameter is 160 bytes");
static_assert(sizeof(PPPOEInfo) == 264, "PPPOEInfo is 264 bytes");
static_assert(sizeof(DdnsConfig) == 208, "DdnsConfig is 208 bytes");
static_assert(sizeof(EncodeParameter) == 52, "EncodeParameter is 52 bytes");
static_assert(sizeof(DisplayParameter) == 20, "DisplayParameter is 20 bytes");
static_assert(sizeof(OSDParameter) == 124, "OSDParameter is 124 bytes");
static_assert(sizeof(AreaRect) == 16, "AreaRect is 16 bytes");
// WeekSchedule contributes 896 bytes to five of these sizes, so a change of its size breaks all
// five checks.
static_assert(sizeof(RecordParameter) == 908, "RecordParameter is 908 bytes");
static_assert(sizeof(MoveAlarmParameter) == 1000, "MoveAlarmParameter is 1000 bytes");
static_assert(sizeof(HideParameter) == 100, "HideParameter is 100 bytes");
static_assert(sizeof(VideoLostAlarmParameter) == 904, "VideoLostAlarmParameter is 904 bytes");
static_assert(sizeof(ResolutionInfo) == 4, "ResolutionInfo is 4 bytes");
static_assert(sizeof(IrcutChannel) == 64, "IrcutChannel is 64 bytes");
static_assert(sizeof(IrcutControlInfo) == 2052, "IrcutControlInfo is 2052 bytes");
static_assert(sizeof(IoAlarmParameter) == 908, "IoAlarmParameter is 908 bytes");
static_assert(sizeof(HideAlarmParameter) == 996, "HideAlarmParameter is 996 bytes");
static_assert(sizeof(JointParameter) == 412, "JointParameter is 412 bytes");
static_assert(sizeof(AlarmQuery) == 80, "AlarmQuery is 80 bytes");
static_assert(sizeof(AlarmDealInfo) == 352, "AlarmDealInfo is 352 bytes");
static_assert(sizeof(PTZParameter) == 24, "PTZParameter is 24 bytes");
static_assert(sizeof(PresetPoint) == 67, "PresetPoint is 67 bytes");
static_assert(sizeof(CruiseWay) == 2211, "CruiseWay is 2211 bytes");
static_assert(sizeof(CruiseWaySet) == 35377, "CruiseWaySet is 35377 bytes");
static_assert(sizeof(Control3DParameter) == 12, "Control3DParameter is 12 bytes");
static_assert(sizeof(CruiseCapability) == 22, "CruiseCapability is 22 bytes");
// Members of equal size can trade places without changing the total, so two offsets are checked as
// well.
static_assert(offsetof(CruiseCapability, minSpeed) == 6, "CruiseCapability keeps its unaligned layout");
static_assert(offsetof(OSDParameter, maxWidth) == 96, "OSDParameter field offsets");
