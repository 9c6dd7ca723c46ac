/*
 * Moves the download settings between the client configuration and the fixed-size record. Loading
 * first fills in all defaults, then replaces each one by its stored value if that is usable, and
 * writes the default back to the configuration where it is not. Saving writes all four keys or
 * none, depending on whether the folder exists. Paths are UTF-8 in the configuration and wide
 * characters in the record, and they are converted on the way.
 */
#include "plugins/hisvideo/models/DownloadSettingsFile.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "common/StringUtil.h"
#include "xml/ICuConfig.h"

namespace {

constexpr size_t kPathCapacity = sizeof DownloadSettings::savePath / sizeof DownloadSettings::savePath[0];

// A value that is a whole decimal number and nothing else.
bool ReadNumber(const char* text, long& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value has to be
    // removed first.
    errno = 0;
    value = std::strtol(text, &end, 10);
    // strtol itself skips leading blanks and takes a plus sign; the test of the first character
    // refuses " 3" and "+3", and the test of the end refuses "3x".
    return errno == 0 && end && *end == '\0' && (*text == '-' || (*text >= '0' && *text <= '9'));
}

// The key's number when it lies in [low, high]; else the default, written back.
int32_t ReadRepairedNumber(ICuConfig* config, const char* key, long low, long high, int32_t fallback) {
    long value = 0;
    // A format of "2" is a number but lies outside 0 to 1, so it is replaced just like a missing
    // or unreadable value.
    if (ReadNumber(config->GetValue(kHistorySection, key), value) && value >= low && value <= high) {
        return static_cast<int32_t>(value);
    }
    config->SetValue(kHistorySection, key, std::to_string(fallback).c_str());
    return fallback;
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::path(path).is_absolute() && std::filesystem::is_directory(path, error);
}

// Downloads land in an absolute folder; a relative one would depend on where the client was started.
bool FolderExistsOrMade(const std::string& path) {
    if (path.empty() || !std::filesystem::path(path).is_absolute()) return false;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The outcome of the creation is not used, since it also reports false for a folder that was
    // there before; what counts is whether the folder exists now.
    return IsFolder(path);
}

}  // namespace

std::string DefaultDownloadFolder(const std::string& moduleFolder) { return moduleFolder + "download"; }

std::string SavePathUtf8(const DownloadSettings& settings) {
    // The length is bounded by the array, so reading stops at its end even without a terminator.
    return WideToUtf8(std::wstring(settings.savePath, wcsnlen(settings.savePath, kPathCapacity)));
}

void SetSavePath(DownloadSettings& settings, const std::string& utf8Path) {
    std::wstring wide = Utf8ToWide(utf8Path);
    // The array has 220 places, so at most 219 characters are copied and the last place stays
    // zero.
    if (wide.size() > kPathCapacity - 1) wide.resize(kPathCapacity - 1);
    // The whole array is cleared, not just terminated, because settings are compared byte by byte:
    // remains of a longer earlier path would make equal settings differ.
    std::fill(std::begin(settings.savePath), std::end(settings.savePath), L'\0');
    std::copy(wide.begin(), wide.end(), settings.savePath);
}

void LoadDownloadSettings(ICuConfig* config, const std::string& moduleFolder, DownloadSettings& settings) {
    settings = DownloadSettings{};
    const std::string fallback = DefaultDownloadFolder(moduleFolder);
    SetSavePath(settings, fallback);
    settings.fileFormat = kDefaultDownloadFormat;
    settings.maxDownloads = kDefaultDownloadCount;
    settings.promptOnCompletion = kDefaultDownloadPrompt;
    // Without a configuration the caller still gets a complete set of defaults, but no folder is
    // created.
    if (!config) return;

    const char* stored = config->GetValue(kHistorySection, "download_path");
    // A stored path longer than the record holds would name another folder once cut.
    const bool fits = stored && Utf8ToWide(stored).size() < kPathCapacity;
    // The length test comes first, so a missing or overlong value never leads to a folder being
    // made.
    if (fits && FolderExistsOrMade(stored)) {
        SetSavePath(settings, stored);
    } else {
        // The record already holds the default path from above, so only the folder and the stored
        // key are brought into line.
        FolderExistsOrMade(fallback);
        config->SetValue(kHistorySection, "download_path", fallback.c_str());
    }
    settings.fileFormat = ReadRepairedNumber(config, "download_format", 0, 1, kDefaultDownloadFormat);
    settings.maxDownloads = ReadRepairedNumber(config, "download_count", 1, kMaxDownloadCount, kDefaultDownloadCount);
    settings.promptOnCompletion = ReadRepairedNumber(config, "download_prompt", 0, 1, kDefaultDownloadPrompt);
}

int SaveDownloadSettings(ICuConfig* config, const DownloadSettings& settings) {
    const std::string path = SavePathUtf8(settings);
    // Unlike loading, saving does not create the folder; if it is missing, 0 is returned and no
    // key is changed.
    if (!config || !IsFolder(path)) return 0;
    config->SetValue(kHistorySection, "download_path", path.c_str());
    config->SetValue(kHistorySection, "download_format", std::to_string(settings.fileFormat).c_str());
    config->SetValue(kHistorySection, "download_count", std::to_string(settings.maxDownloads).c_str());
    config->SetValue(kHistorySection, "download_prompt", std::to_string(settings.promptOnCompletion).c_str());
    return 1;
}
