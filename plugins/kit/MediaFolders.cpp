/*
 * Keeps the recording and snapshot folders present and the settings pointing at them. MediaFolder
 * reads the key and, if it names no existing folder, has EnsureMediaFolders create or replace it,
 * then reads again. Without a config the defaults are used.
 */
#include "plugins/kit/MediaFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "xml/ICuConfig.h"

namespace {
constexpr const char* kMediaSection = "realtime";

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string DefaultFolder(const char* key, const std::string& pluginFolder) {
    return pluginFolder + (std::strcmp(key, "rec_path") == 0 ? "record" : "photo");
}
}  // namespace

bool EnsurePrivateFolder(const std::string& folder) {
    if (folder.empty()) return false;
    if (IsFolder(folder)) return true;
    // The search starts at 1 to skip a leading slash: for /a/b/c the loop makes /a and /a/b, and
    // the last mkdir makes /a/b/c.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (!IsFolder(part) && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // EEXIST is let through above because someone else may have just made the folder, but a plain
    // file gives it too, so this check decides.
    return IsFolder(folder);
}

void EnsureMediaFolders(ICuConfig* config, const std::string& pluginFolder) {
    for (const char* key : {"rec_path", "photo_path"}) {
        const std::string fallback = DefaultFolder(key, pluginFolder);
        const char* value = config ? config->GetValue(kMediaSection, key) : nullptr;
        const std::string folder = value ? value : fallback;
        if (!value && config) config->SetValue(kMediaSection, key, fallback.c_str());
        if (EnsurePrivateFolder(folder)) continue;
        // A folder that cannot be made gives way to the default one.
        if (config) config->SetValue(kMediaSection, key, fallback.c_str());
        EnsurePrivateFolder(fallback);
    }
}

std::string MediaFolder(ICuConfig* config, const char* key, const std::string& pluginFolder) {
    const char* value = config ? config->GetValue(kMediaSection, key) : nullptr;
    if (!value || !IsFolder(value)) {
        EnsureMediaFolders(config, pluginFolder);
        // Read again because the call above may have written the default into the key.
        value = config ? config->GetValue(kMediaSection, key) : nullptr;
    }
    return value ? std::string(value) : DefaultFolder(key, pluginFolder);
}
