#pragma once
// A program that loads the plug-ins from the build (a benchmark) runs in a
// temporary installation of its own, as the tests do, so what the plug-ins
// keep beside themselves (settings, favourites, live-browse records) never
// reaches build/bin: the first call starts the program again under
// tests/support/temp_install.sh, which runs it from that installation.
// Needs ZEVO_BIN_DIR and ZEVO_SOURCE_DIR.
#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/InstallFolder.h"

// Returns true in the temporary installation (InstallFolder() names it);
// false when the program could not be started again there (said on stderr).
// Otherwise it does not return: the program runs again in its installation.
inline bool EnterTemporaryInstallation(int argc, char** argv) {
    const char* entered = std::getenv("ZEVO_INSTALL_DIR");
    if (entered && *entered) return true;
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "the program's own path is unknown: %s\n", std::strerror(errno));
        return false;
    }
    self[length] = '\0';
    std::string script = ZEVO_SOURCE_DIR "/tests/support/temp_install.sh";
    std::string bin = ZEVO_BIN_DIR;
    std::vector<char*> args = {const_cast<char*>("bash"), script.data(), bin.data(), self};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv("/bin/bash", args.data());
    std::fprintf(stderr, "cannot start %s: %s\n", script.c_str(), std::strerror(errno));
    return false;
}
