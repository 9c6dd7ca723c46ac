/*
 * Loads decoder adapter libraries by name and makes player objects from them. The first successful
 * request for a name opens its library and looks up the factory function; later ones reuse the
 * cached pair and just call the factory. One mutex covers loading, creating and unloading, so no
 * cache entry is erased while its factory runs.
 */
#include "talk/zevotalk/TalkAdapters.h"

#include <map>
#include <mutex>

#include "common/LogWrite.h"
#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "platform/SharedLibrary.h"
#include "playctrl/IZevoPlayCtrl.h"

namespace {

struct Adapter {
    SharedLibrary library;
    ZCreateDecPlayFn create = nullptr;
};

std::mutex g_adapterMutex;
std::map<std::string, Adapter>& Cache() {
    static auto* cache = new std::map<std::string, Adapter>;  // kept to the end of the process
    return *cache;
}

}  // namespace

IZevoPlayCtrl* CreateTalkAdapter(const std::string& name) {
    // Talk loads only its own fixed adapter names, never a name from outside.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return nullptr;
    std::lock_guard<std::mutex> lock(g_adapterMutex);
    auto found = Cache().find(name);
    if (found == Cache().end()) {
        // The entry joins the cache only after both steps succeed, so a failed load is tried again
        // on the next call.
        Adapter adapter;
        if (!adapter.library.Open(GetModuleDirectory() + name + "/" + name + ".so")) {
            LogWrite("talk adapter %s: %s", name.c_str(), adapter.library.LastError().c_str());
            return nullptr;
        }
        adapter.create = adapter.library.Get<ZCreateDecPlayFn>(kCreateDecPlaySymbol);
        if (adapter.create == nullptr) return nullptr;
        found = Cache().emplace(name, std::move(adapter)).first;
    }
    return found->second.create();
}

void FreeTalkAdapters() {
    std::lock_guard<std::mutex> lock(g_adapterMutex);
    for (auto it = Cache().begin(); it != Cache().end();) {
        // erase returns the next iterator, so the loop advances by hand only past the entry it
        // keeps.
        if (StrCompareNoCase(it->first, "ZevoPlayCtrlDAH") == 0)
            ++it;
        else
            it = Cache().erase(it);
    }
}
