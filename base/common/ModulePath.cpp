#include "common/ModulePath.h"

#include "platform/ProcessPaths.h"

std::string GetModulePathOf(const void* address) { return ModulePathOfAddress(address); }

std::string GetModuleDirectory() {
    // The helpers are linked hidden into each library, so this function's own
    // address lies in the library that called it.
    return FolderOfPath(GetModulePathOf(reinterpret_cast<const void*>(&GetModuleDirectory)));
}

std::string GetExeDirectory() { return FolderOfPath(ExecutablePath()); }
