// A small library that carries its own copy of the helpers, for the module-folder test.
#include "common/LogWrite.h"
#include "common/ModulePath.h"
#include "common/ZevoExport.h"

#include <string>

ZEVO_EXTERN_C const char* ProbeModuleDirectory() {
    static std::string folder;
    folder = GetModuleDirectory();
    return folder.c_str();
}

ZEVO_EXTERN_C const char* ProbeModulePath() {
    static std::string path;
    path = GetModulePathOf(reinterpret_cast<const void*>(&ProbeModulePath));
    return path.c_str();
}

ZEVO_EXTERN_C const char* ProbeLogPath() {
    static std::string path;
    path = LogFilePath();
    return path.c_str();
}
