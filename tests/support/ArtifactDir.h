// The folder tests write their pictures and logs to, never the build folder:
// $ZEVO_ARTIFACT_DIR when the run names one (scripts/test.sh does), else
// /tmp/zevo-test-artifacts-<user id>. Every test and benchmark sees it as
// ZEVO_ARTIFACT_DIR (cmake/Zevo.cmake includes this header in front of their
// sources).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

inline const char* ZevoArtifactDir() {
    static const std::string folder = [] {
        const char* named = std::getenv("ZEVO_ARTIFACT_DIR");
        if (named != nullptr && *named != '\0') {
            mkdir(named, 0755);
            return std::string(named);
        }
        // A folder of this user's own: one another user made under the same
        // name is not written into.
        std::string own = "/tmp/zevo-test-artifacts-" + std::to_string(getuid());
        mkdir(own.c_str(), 0700);
        struct stat info {};
        if (lstat(own.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()) return own;
        std::string pattern = own + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) return pattern;
        return std::string("/tmp");
    }();
    return folder.c_str();
}
