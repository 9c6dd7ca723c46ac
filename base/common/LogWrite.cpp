/*
 * Builds each entry's text first, then does the rest under one mutex: finding the path, moving an
 * oversized file aside and appending. The base folder and module name sit in shared state that the
 * setters change and PathLocked fills in when empty, so no setup call is needed before the first
 * entry.
 */
#include "common/LogWrite.h"

#include "common/ModulePath.h"
#include "platform/PrivateFile.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

namespace {

// Per library: each library carries its own copy of this state.
struct LogState {
    std::mutex mutex;
    std::string baseDir;  // empty until first use
    std::string moduleName;
};

LogState& State() {
    static LogState state;
    return state;
}

std::string NameFromModulePath(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    size_t so = name.find(".so");
    // Cutting at the first ".so" also drops a version suffix: "libFoo.so.1" gives "Foo".
    if (so != std::string::npos) {
        name.resize(so);
        // The length test keeps "lib.so" from ending up with an empty name.
        if (name.size() > 3 && name.compare(0, 3, "lib") == 0) name.erase(0, 3);
    }
    return name;
}

// The caller must hold the state's mutex, which is not recursive, so this cannot take it itself.
std::string PathLocked(LogState& state) {
    if (state.baseDir.empty()) state.baseDir = GetExeDirectory();
    if (state.moduleName.empty())
        state.moduleName = NameFromModulePath(GetModulePathOf(reinterpret_cast<const void*>(&LogWrite)));
    return state.baseDir + "log/" + state.moduleName + ".log";
}

std::string FormatAll(const char* format, va_list args) {
    va_list again;
    // The first vsnprintf uses up args, so the second pass for long text needs its own copy.
    va_copy(again, args);
    char small[1024];
    int n = std::vsnprintf(small, sizeof small, format, args);
    std::string text;
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        // One byte more for the terminator: 1024 characters miss the 1024-byte buffer, need 1025
        // here and are trimmed back to 1024.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return text;
}

}  // namespace

void LogInitExeDir() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().baseDir = GetExeDirectory();
}

void LogSetModuleName(const char* name) {
    std::lock_guard<std::mutex> lock(State().mutex);
    // An empty name makes PathLocked derive it from the file name again.
    State().moduleName = name == nullptr ? "" : name;
}

void LogSetBaseDir(const std::string& folder) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().baseDir = folder;
    if (!folder.empty() && folder.back() != '/') State().baseDir += '/';
}

std::string LogFilePath() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return PathLocked(State());
}

void LogWrite(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatAll(format, args);
    va_end(args);

    // One writer at a time: two threads rotating at once would drop the backup.
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::string path = PathLocked(state);

    struct stat st {};
    // A failed stat, as before the first entry, just skips the rotation.
    if (stat(path.c_str(), &st) == 0 && st.st_size > kLogRotateBytes) {
        std::string backup = path + ".bak";
        std::remove(backup.c_str());
        std::rename(path.c_str(), backup.c_str());
    }

    PrivateFile file(path, PrivateFileMode::Append);
    if (!file.IsOpen()) return;

    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "\r\n[%4d-%02d-%02d %02d:%02d:%02d] ", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);

    file.Write(prefix + text);
}
