#pragma once
// Where a record of the record list is fetched from: its media URL asked of
// the CMS and written into the channel record, and the device's P2P id, asked
// once per device and then taken from a cache that lives as long as its owner.
// User-interface thread only (the requests block it).
#include <cstdint>
#include <map>
#include <string>

#include "device/DeviceConfigPtr.h"
#include "device/DeviceRecords.h"
#include "playwnd/ZPlayChannelInfo.h"

class IZevoCommand;

// A URL longer than the channel record holds: refused, never cut.
constexpr int kRecordUrlTooLong = -8100;

class CRecordLocator {
public:
    void SetSession(IZevoCommand* command, const std::string& sessionId);

    // Asks the media URL of `row` (found by `search` on `channel`) and fills
    // `channel` for playing it: connect mode 3, URL, adapter, record type,
    // times, size, property, store place and `connectType`. 0, the request's
    // code, or kRecordUrlTooLong (nothing of `channel` changed on failure).
    int LocateRecord(const ZStoreLogQuery& search, const ZStoreLogRecord& row, uint8_t connectType,
                     ZPlayChannelInfo& channel);

    // The device's P2P id into `channel.p2pId` (at most 31 characters): 0 or the request's code.
    int GetP2PId(ZPlayChannelInfo& channel);
    bool FindCachedP2PId(const std::string& deviceId, char (&p2pId)[32]) const;

private:
    // A device object of its own for each request, made for `deviceId` in `domainId`.
    DeviceConfigPtr DeviceOf(const std::string& deviceId, const char* domainId) const;

    IZevoCommand* m_command = nullptr;
    std::string m_sessionId;
    std::map<std::string, std::string> m_p2pIds;  // device id -> P2P id
};
