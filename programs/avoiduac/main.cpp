// ZevoAvoidUAC: starts the client program ZevoClient that stands beside this
// launcher (never one of the working folder or the search path) and ends with
// its exit status; 127 when it cannot be started. The client needs no rights
// beyond the user's, so nothing is elevated.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ProcessPaths.h"

extern char** environ;

namespace {

constexpr int kCannotStart = 127;

int ExitStatusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return kCannotStart;
}

}  // namespace

int main() {
    const std::string folder = FolderOfPath(ExecutablePath());
    if (folder.empty()) {
        std::fprintf(stderr, "ZevoAvoidUAC: cannot tell its own folder\n");
        return kCannotStart;
    }
    std::string client = folder + "ZevoClient";
    char* argv[] = {client.data(), nullptr};
    pid_t pid = -1;
    int error = posix_spawn(&pid, client.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        std::fprintf(stderr, "ZevoAvoidUAC: cannot start %s: %s\n", client.c_str(), std::strerror(error));
        return kCannotStart;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return kCannotStart;
    }
    return ExitStatusOf(status);
}
