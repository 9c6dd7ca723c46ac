/*
 * Creates a folder path one level at a time, then confirms the result with stat.
 */
#include "plugins/rtvideo/view/MediaFolders.h"

#include <sys/stat.h>

#include <cerrno>

namespace {
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

bool EnsurePrivateFolder(const std::string& folder) {
    if (folder.empty()) return false;
    if (IsFolder(folder)) return true;
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        // "/a/b/c" makes "/a", then "/a/b"; EEXIST passes because another process may have just
        // created the level.
        if (!IsFolder(part) && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsFolder(folder);
}
