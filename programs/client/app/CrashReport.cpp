/*
 * Writes a report when a fatal signal arrives, then lets that signal end the process.
 * InstallCrashReport does the preparation while the program is healthy: it copies the folder into
 * a static buffer, sets up a separate stack and registers one handler for five signals.
 * OnFatalSignal later builds the file name from that buffer and writes through plain file
 * descriptors.
 */
#include "client/app/CrashReport.h"
#include "platform/PrivateFile.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Set once before the handlers go in; the handler reads it only.
char g_folder[4096];
// A stack overflow leaves no room for a handler on the normal stack, so the handler runs on this
// one.
char g_alternateStack[64 * 1024];

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// write may take only part of the text, so the loop goes on from where it stopped; an error or a
// zero count gives up.
void WriteText(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

void CopyMaps(int fd) {
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(maps, buffer, sizeof buffer)) > 0) {
        if (::write(fd, buffer, static_cast<size_t>(count)) != count) break;
    }
    ::close(maps);
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    struct timeval now {};
    ::gettimeofday(&now, nullptr);
    struct tm local {};
    ::localtime_r(&now.tv_sec, &local);
    // The extra 64 bytes hold the file name: "2026-01-02 03-04-05-006.dmp" is 27 characters, where
    // 6500 microseconds give the 006.
    char path[sizeof g_folder + 64];
    std::snprintf(path, sizeof path, "%s%04d-%02d-%02d %02d-%02d-%02d-%03d.dmp", g_folder, local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_usec / 1000));
    // A report that cannot be written is skipped; the process still ends.
    const int fd = OpenPrivateFile(path, PrivateFileMode::Truncate);
    if (fd >= 0) {
        char line[256];
        std::snprintf(line, sizeof line, "ZevoClient ended by %s (signal %d) at address %p, process %d\n\nBacktrace:\n",
                      SignalName(signal), signal, info ? info->si_addr : nullptr, static_cast<int>(::getpid()));
        WriteText(fd, line);
        void* frames[64];
        const int depth = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, depth, fd);
        WriteText(fd, "\nLoaded modules:\n");
        CopyMaps(fd);
        ::close(fd);
    }
    WriteText(STDERR_FILENO, "*** ZevoClient crashed; a report was written beside the program ***\n");
    // End as the signal would have ended the process.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

bool InstallCrashReport(const std::string& folder) {
    // The longest folder accepted is 4095 characters, which leaves one byte for the terminating
    // null. A refused folder installs no handlers.
    if (folder.empty() || folder.size() >= sizeof g_folder) return false;
    std::memcpy(g_folder, folder.c_str(), folder.size() + 1);
    // The time zone and backtrace's unwinder load on first use, which must not
    // happen inside the handler.
    ::tzset();
    void* warmUp[1];
    ::backtrace(warmUp, 1);
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = &OnFatalSignal;
    // SA_ONSTACK selects the alternate stack. SA_RESETHAND restores the default action on entry,
    // so the same signal cannot enter the handler twice.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) ::sigaction(signal, &action, nullptr);
    return true;
}
