#include "plugins/hisvideo/engine/RecordP2P.h"

#include <mutex>

#include "playctrl/loader/IZP2PManage.h"
#include "playctrl/loader/P2PManager.h"

namespace {

std::mutex g_p2pMutex;
IZP2PManage* g_p2pManager = nullptr;

}  // namespace

IZP2PManage* RecordP2PManager(bool create) {
    std::lock_guard<std::mutex> lock(g_p2pMutex);
    if (g_p2pManager == nullptr && create) g_p2pManager = CreateP2PManager();
    return g_p2pManager;
}

void SetRecordP2PManager(IZP2PManage* manager) {
    std::lock_guard<std::mutex> lock(g_p2pMutex);
    if (g_p2pManager) g_p2pManager->Release();
    g_p2pManager = manager;
}

void ReleaseRecordP2PManager() { SetRecordP2PManager(nullptr); }
