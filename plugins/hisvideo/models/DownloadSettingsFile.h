#pragma once
// The download settings in section "history" of the client configuration:
// read with their defaults and repaired where a value is bad, and written
// only when the folder exists.
#include <string>

#include "plugins/hisvideo/models/DownloadSettings.h"

class ICuConfig;

constexpr const char* kHistorySection = "history";
constexpr int kDefaultDownloadFormat = 1;  // AVI
constexpr int kDefaultDownloadCount = 3;
constexpr int kMaxDownloadCount = 5;
constexpr int kDefaultDownloadPrompt = 1;

// "<module folder>download": the folder downloads go to unless set otherwise.
std::string DefaultDownloadFolder(const std::string& moduleFolder);

// Fills `settings` from the keys. A folder that neither exists nor can be
// made, a missing key or a value out of its range is replaced by its default,
// and the default is written back. `moduleFolder` ends with "/".
void LoadDownloadSettings(ICuConfig* config, const std::string& moduleFolder, DownloadSettings& settings);

// Writes the four keys and returns 1, or writes nothing and returns 0 when
// the save path is empty or not an existing folder.
int SaveDownloadSettings(ICuConfig* config, const DownloadSettings& settings);

// The save path as UTF-8 (read up to its terminator or the field's end).
std::string SavePathUtf8(const DownloadSettings& settings);
// Stores the path, cut to the field's 219 characters.
void SetSavePath(DownloadSettings& settings, const std::string& utf8Path);
