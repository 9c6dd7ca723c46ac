#pragma once
// The multicast search of kol_net_api: one device-search object on the group,
// the caller's latest query record (replies go to it) and configuration
// record (status answers go to it).
#include <mutex>
#include <string>

#include "netapi/KolNetApi.h"

class IQueryDevice;

class CSearchDev {
public:
    CSearchDev();
    ~CSearchDev();
    CSearchDev(const CSearchDev&) = delete;
    CSearchDev& operator=(const CSearchDev&) = delete;

    // False when the search object cannot be made or opened on the ports.
    bool Open(const std::string& group, int groupPort, int localPort);
    void Query(int msgId, const KolNetSearchRecord* record);
    void Configure(int msgId, const char* destination, const char* text1, const char* text2, int length,
                   const void* payload, const KolNetSearchRecord* record);

    // The message args of a query and of a configuration message.
    static constexpr int kQueryArgs = 2;
    static constexpr int kConfigArgs = 1;

private:
    static void OnReply(const char* source, int msgId, const void* payload, int length, void* user);

    IQueryDevice* m_query = nullptr;
    std::mutex m_mutex;
    KolNetSearchRecord m_queryRecord{};
    KolNetSearchRecord m_configRecord{};
};
