#pragma once
// Fixed records exchanged with the device-access library. They are owned and
// zero-filled by the caller; integers are 32-bit little-endian, texts are
// zero-terminated UTF-8 in fields of fixed width.
#include <cstddef>
#include <cstdint>

// One schedule segment; an end of 24:00:00 stands for the end of the day.
struct TimeSegment {
    int32_t enable;
    int32_t startHour;
    int32_t startMinute;
    int32_t startSecond;
    int32_t endHour;
    int32_t endMinute;
    int32_t endSecond;
};

// Eight day rows (the device's day index 0 to 7) of four segments.
constexpr int kScheduleDays = 8;
constexpr int kScheduleSegments = 4;
struct WeekSchedule {
    TimeSegment days[kScheduleDays][kScheduleSegments];
};

struct ZMediaUrlRequest {
    int32_t media;   // media selector (0 live)
    char mssId[32];  // storage server; sent only when not empty
    int32_t connectMode;
    char guId[32];    // the channel
    char cmsIp[128];  // the CMS address as the caller knows it
    char domainId[32];
    char route[260];  // domain ids separated by backslashes
};

struct ZMediaUrlAnswer {
    char url[512];
    char decodeName[32];   // the decoder adapter that plays the channel: data, never a path
    char decodePath[260];  // data, never turned into a path here
};

struct ZStoreLogQuery {
    int32_t storeType;  // 1: on a storage server ("GetMssStoreLog"); else sent as storePath
    int32_t recType;
    char mssId[32];
    char hdGroupId[32];
    char begTime[32];
    char endTime[32];
    int32_t begNode;  // first record wanted
    int32_t endNode;  // last record wanted; -1: up to the last the server has
    char puName[64];  // for the caller's display, not sent
    char guName[64];
    int32_t sessId;  // query session from an earlier answer
};

struct ZStoreLogRecord {
    int32_t recType;
    char begTime[32];
    char endTime[32];
    int32_t fileSize;
    char property[128];
};

struct ZMssEntry {
    char id[32];
    char name[32];
    int32_t hdGroupCount;
    char hdGroupIds[5][32];
};

struct ZGuMssList {
    char guId[32];
    int32_t count;
    ZMssEntry entries[3];
};

struct GuMapLocation {
    char guId[32];
    int32_t defenceId;
    int32_t mapId;
    int32_t coordinateX;
    int32_t coordinateY;
    char domainId[32];
    char route[260];
};

static_assert(sizeof(TimeSegment) == 28, "TimeSegment is 28 bytes");
static_assert(sizeof(WeekSchedule) == 896, "WeekSchedule is 896 bytes");
static_assert(sizeof(ZMediaUrlRequest) == 492, "ZMediaUrlRequest is 492 bytes");
static_assert(offsetof(ZMediaUrlRequest, guId) == 40 && offsetof(ZMediaUrlRequest, domainId) == 200 &&
                  offsetof(ZMediaUrlRequest, route) == 232,
              "ZMediaUrlRequest field offsets");
static_assert(sizeof(ZMediaUrlAnswer) == 804, "ZMediaUrlAnswer is 804 bytes");
static_assert(sizeof(ZStoreLogQuery) == 276, "ZStoreLogQuery is 276 bytes");
static_assert(offsetof(ZStoreLogQuery, begNode) == 136 && offsetof(ZStoreLogQuery, sessId) == 272,
              "ZStoreLogQuery field offsets");
static_assert(sizeof(ZStoreLogRecord) == 200, "ZStoreLogRecord is 200 bytes");
static_assert(sizeof(ZMssEntry) == 228, "ZMssEntry is 228 bytes");
static_assert(sizeof(ZGuMssList) == 720, "ZGuMssList is 720 bytes");
static_assert(sizeof(GuMapLocation) == 340, "GuMapLocation is 340 bytes");
static_assert(offsetof(GuMapLocation, domainId) == 48 && offsetof(GuMapLocation, route) == 80,
              "GuMapLocation field offsets");
