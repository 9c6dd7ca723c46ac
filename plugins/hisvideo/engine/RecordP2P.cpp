/*
 * Keeps a single manager pointer behind a mutex: the getter creates it on first demand, and the
 * setter releases the old manager before storing the new one, with null meaning none.
 */
#include "plugins/hisvideo/engine/RecordP2P.h"

#include <mutex>

#include "p2pmanage/IZP2PManage.h"

namespace {

std::mutex g_p2pMutex;
IZP2PManage* g_p2pManager = nullptr;

}  // namespace

IZP2PManage* RecordP2PManager(bool create) {
    std::lock_guard<std::mutex> lock(g_p2pMutex);
    if (g_p2pManager == nullptr && create) g_p2pManager = ZCreateP2PManage();
    return g_p2pManager;
}

void SetRecordP2PManager(IZP2PManage* manager) {
    std::lock_guard<std::mutex> lock(g_p2pMutex);
    if (g_p2pManager) g_p2pManager->Release();
    g_p2pManager = manager;
}

void ReleaseRecordP2PManager() { SetRecordP2PManager(nullptr); }
