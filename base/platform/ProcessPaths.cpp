/*
 * Finds the path of the running executable or of the module that holds an address, and cuts a path
 * down to its folder.
 */
#include "platform/ProcessPaths.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string ModulePathOfAddress(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
    std::string path = info.dli_fname;
    // The main program is reported by the name it was started with.
    if (path.empty() || path[0] != '/') {
        char resolved[PATH_MAX];
        // A bare name without "/" was found through PATH, so resolving it against the current
        // folder could hit another file.
        if (!path.empty() && realpath(path.c_str(), resolved) != nullptr && path.find('/') != std::string::npos)
            return resolved;
        return ExecutablePath();
    }
    return path;
}

std::string FolderOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // "/usr/bin/app" has its last "/" at index 8, so 9 characters are kept: "/usr/bin/".
    return path.substr(0, slash + 1);
}
