/*
 * Loads the P2P manager's library on first use and asks its exported function for the manager, one
 * caller at a time.
 */
#include "playctrl/loader/P2PManager.h"

#include <mutex>

#include "common/LogWrite.h"
#include "platform/SharedLibrary.h"
#include "playctrl/loader/DecoderModules.h"
#include "playctrl/loader/IZP2PManage.h"

IZP2PManage* CreateP2PManager() {
    static std::mutex mutex;
    static SharedLibrary* library = new SharedLibrary;  // stays loaded: the manager is process-wide
    std::lock_guard<std::mutex> lock(mutex);
    // A failed open is not remembered, so each later call tries again.
    if (!library->IsOpen() && !library->Open(DecoderFolder() + "libZevoP2PManageEx.so")) {
        LogWrite("P2P manager not available: %s", library->LastError().c_str());
        return nullptr;
    }
    auto create = library->Get<ZCreateP2PManageFn>(kCreateP2PManageSymbol);
    return create != nullptr ? create() : nullptr;
}
