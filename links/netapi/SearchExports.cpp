// The multicast search exports of kol_net_api.
#include <memory>
#include <mutex>
#include <string>

#include "common/LogWrite.h"
#include "device/search/ZSearchPacket.h"
#include "netapi/CSearchDev.h"
#include "netapi/KolNetApi.h"

namespace {

// Guards g_search. Queries and settings run with it held, so mb_cu_uinit on another thread cannot
// take the search away in the middle of one.
std::mutex g_mutex;
std::unique_ptr<CSearchDev> g_search;

}  // namespace

int mb_cu_init(const char* groupAddress, int groupPort, int localPort) {
    // An earlier search ends outside the lock: its last reply may be calling in.
    mb_cu_uinit();
    // The earlier search is already gone at this point, so refused arguments leave no search at
    // all and mb_query returns null afterwards.
    if (!groupAddress || groupPort <= 0 || groupPort > 65535 || localPort < 0 || localPort > 65535) {
        LogWrite("device search: refused group %s:%d, local port %d", groupAddress ? groupAddress : "(none)", groupPort,
                 localPort);
        return kKolNetBadArgument;
    }
    auto search = std::make_unique<CSearchDev>();
    if (!search->Open(groupAddress, groupPort, localPort)) {
        LogWrite("device search: cannot open local port %d on group %s:%d", localPort, groupAddress, groupPort);
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    // Published after Open succeeded, so other calls never see a search without its port.
    g_search = std::move(search);
    return 0;
}

int mb_cu_uinit() {
    // Declared outside the locked block so that the search is destroyed after the lock is
    // released, when the function returns.
    std::unique_ptr<CSearchDev> search;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        search.swap(g_search);
    }
    return 0;
}

KolNetSearch* mb_query(int msgId, const KolNetSearchRecord* record) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_search) return nullptr;
    g_search->Query(msgId, record);
    // All queries get the same pointer, that of the one global search, rather than an object of
    // their own.
    return reinterpret_cast<KolNetSearch*>(g_search.get());
}

int mb_cfg_set(int msgId, const char* destination, const char* text1, const char* text2, int, int length,
               const void* payload, const KolNetSearchRecord* record) {
    // Refused here: the search object would drop it unsent and report nothing.
    if (length < 0 || length > kMaxSearchPayload || (length > 0 && !payload)) return kKolNetBadArgument;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_search) return -1;
    g_search->Configure(msgId, destination, text1, text2, length, payload, record);
    return 0;
}

// Does nothing on purpose of sharing: the handle stands for the global search, which lasts until
// mb_cu_uinit or the next mb_cu_init.
int mb_release(KolNetSearch*) { return 0; }
