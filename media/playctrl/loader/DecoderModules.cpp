#include "playctrl/loader/DecoderModules.h"

#include <map>
#include <memory>
#include <mutex>

#include "common/LogWrite.h"
#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "platform/SharedLibrary.h"
#include "platform/ui/WindowMessage.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playctrl/loader/AdapterNames.h"

namespace {

struct AdapterModule {
    SharedLibrary library;
    ZCreateDecPlayFn create = nullptr;
};

struct AdapterCache {
    std::mutex mutex;
    std::map<std::string, AdapterModule> modules;  // by the known adapter spelling
    std::string folder;
    int holds = 0;  // users that may have decoders alive
    // Kept, never unloaded: the DAH vendor library cannot be unloaded safely.
    std::map<std::string, AdapterModule> pinned;
};

AdapterCache& Cache() {
    static AdapterCache* cache = new AdapterCache;  // outlives every play window, also at exit
    return *cache;
}

}  // namespace

std::string DecoderFolder() {
    AdapterCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.folder.empty() ? GetModuleDirectory() : cache.folder;
}

void SetDecoderFolder(const std::string& folder) {
    AdapterCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.folder = folder;
    if (!cache.folder.empty() && cache.folder.back() != '/') cache.folder += '/';
}

IZevoPlayCtrl* CreateDecPlay(const std::string& adapterName) {
    std::string name = KnownAdapterName(adapterName);
    if (name.empty()) {
        LogWrite("CreateDecPlay: unknown decoder adapter name refused");
        return nullptr;
    }
    AdapterCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (auto* modules : {&cache.modules, &cache.pinned}) {
        auto found = modules->find(name);
        if (found != modules->end()) return found->second.create();
    }
    std::string folder = cache.folder.empty() ? GetModuleDirectory() : cache.folder;
    AdapterModule module;
    if (!module.library.Open(AdapterLibraryPath(folder, name))) {
        LogWrite("CreateDecPlay: %s: %s", name.c_str(), module.library.LastError().c_str());
        return nullptr;
    }
    module.create = module.library.Get<ZCreateDecPlayFn>(kCreateDecPlaySymbol);
    if (module.create == nullptr) {
        LogWrite("CreateDecPlay: %s lacks %s", name.c_str(), kCreateDecPlaySymbol);
        return nullptr;
    }
    ZCreateDecPlayFn create = module.create;
    auto& target = StrCompareNoCase(name, "ZevoPlayCtrlDAH") == 0 ? cache.pinned : cache.modules;
    target.emplace(name, std::move(module));
    return create();
}

void HoldDecPlayModules() {
    AdapterCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    ++cache.holds;
}

void FreeDecPlayModules() {
    auto leaving = std::make_shared<std::map<std::string, AdapterModule>>();
    {
        AdapterCache& cache = Cache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (cache.holds > 0) --cache.holds;
        // Another user's decoders still run code of these libraries.
        if (cache.holds == 0) leaving->swap(cache.modules);
    }
    if (leaving->empty()) return;
    // Calls the adapters posted to the user-interface thread (a window's watch,
    // a picture for a cell) may still wait there: their code stays mapped until
    // those have run.
    RunAfterPostedCalls([leaving] { leaving->clear(); });
}

size_t LoadedDecoderModules() {
    AdapterCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.modules.size() + cache.pinned.size();
}
