/*
 * Works out the user's config, state and runtime folders from the environment and creates them on
 * each request. The three getters go through PrivateSubfolder, which hands out a path only after
 * MakePrivateFolder has accepted it. A failure travels on as an empty string, so a failed state
 * folder also fails the runtime folder built inside it.
 */
#include "platform/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string HomeDir() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    struct passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback.
std::string BaseDir(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    return fallback;
}

std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string PrivateSubfolder(const std::string& base, const std::string& name) {
    if (base.empty()) return {};
    std::string folder = WithSlash(base) + name + "/";
    return MakePrivateFolder(folder) ? folder : std::string();
}

}  // namespace

bool MakePrivateFolder(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    // Without its trailing slashes the path names a link itself; with one, lstat would follow the
    // link and the check below would miss it.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    for (size_t slash = trimmed.find('/', 1); slash != std::string::npos; slash = trimmed.find('/', slash + 1)) {
        std::string parent = trimmed.substr(0, slash);
        if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (mkdir(trimmed.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // EEXIST was accepted above, so what stands here may be a file, a link or another user's
    // folder.
    if (lstat(trimmed.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 0077) != 0 && chmod(trimmed.c_str(), 0700) != 0) return false;
    return true;
}

std::string UserConfigDir() { return PrivateSubfolder(BaseDir("XDG_CONFIG_HOME", HomeDir() + "/.config"), "zevo"); }

std::string UserStateDir() { return PrivateSubfolder(BaseDir("XDG_STATE_HOME", HomeDir() + "/.local/state"), "zevo"); }

std::string UserRuntimeDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        struct stat st {};
        // Once this folder qualifies, a failure to make the subfolder returns "" and does not lead
        // to the fallback.
        if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
            return PrivateSubfolder(runtime, "zevo");
    }
    // Without a session folder: one inside the user's own state folder.
    return PrivateSubfolder(UserStateDir(), "run");
}
