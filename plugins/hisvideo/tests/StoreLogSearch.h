#pragma once
// What the record list tests search: camera 1 of the device the CMS simulator
// keeps records for, on a storage server or on the device itself.
#include <cstring>
#include <map>

#include "device/DeviceRecords.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "record/RecordTime.h"

// Camera 1 of the simulator's recording device, in domain 1000.
inline ZPlayChannelInfo SimRecordedChannel() {
    ZPlayChannelInfo channel{};
    std::strcpy(channel.deviceId, "PU-0000000000001");
    std::strcpy(channel.domainId, "1000");
    std::strcpy(channel.channelId, "PU-0000000000001-VI-0-01");
    std::strcpy(channel.domainRoute, "1000");
    return channel;
}

// A search of every kind of record on storage server "MSS-1" (store type 1) or
// on the device (0), from 1 January 2026 until `endTime`.
inline ZStoreLogQuery StoreLogSearch(int storeType, const char* endTime) {
    ZStoreLogQuery query{};
    query.storeType = storeType;
    query.recType = -1;
    std::strcpy(query.mssId, "MSS-1");
    std::strcpy(query.begTime, "2026-01-01 00:00:00");
    std::strcpy(query.endTime, endTime);
    query.sessId = -1;
    return query;
}

// The rows of a search's answer for tests that play or download them from the
// test's server: `count` records a minute apart from 1 January 2026 00:00:00,
// each `seconds` long, as long as the served recording.
inline std::map<int, ZStoreLogRecord> ServedRecordRows(int count, int seconds) {
    std::map<int, ZStoreLogRecord> rows;
    for (int index = 0; index < count; ++index) {
        ZStoreLogRecord row{};
        row.recType = 1;
        const int64_t begin = ParseRecordTime("2026-01-01 00:00:00") + index * 60;
        std::strcpy(row.begTime, FormatRecordTime(begin).c_str());
        std::strcpy(row.endTime, FormatRecordTime(begin + seconds).c_str());
        rows[index] = row;
    }
    return rows;
}
