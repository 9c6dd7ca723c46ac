#pragma once
// The media queries of a device object: a channel's media URL, its record
// search page by page, its storage servers and its place on a map.
#include <cstdint>

#include "device/IDeviceConfig.h"

class CDeviceConfig;

class CDeviceMediaQueries {
public:
    explicit CDeviceMediaQueries(CDeviceConfig& owner) : m_owner(owner) {}
    CDeviceMediaQueries(const CDeviceMediaQueries&) = delete;
    CDeviceMediaQueries& operator=(const CDeviceMediaQueries&) = delete;

    int32_t GetMediaURL(const ZMediaUrlRequest* request, ZMediaUrlAnswer* answer);
    int32_t GetStoreLog(const char* guId, const char* domainId, const char* route, const ZStoreLogQuery* query,
                        IDataLogCB* sink);
    int32_t GetGuMss(const char* guId, const char* domainId, const char* route, ZGuMssList* result);
    int32_t GetGuMapLocation(const char* guId, const char* domainId, const char* route, GuMapLocation* result);

private:
    int StoreLogPage(const char* guId, const char* domainId, const char* route, const ZStoreLogQuery& page,
                     IDataLogCB* sink, int& announced, int& total, int& session);

    CDeviceConfig& m_owner;
};
