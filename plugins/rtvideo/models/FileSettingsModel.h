#pragma once
// The file settings page without widgets: recording and snapshot folders,
// formats, and how a recording is cut into files.
#include <string>

class ICuConfig;

constexpr int kCutBySize = 0;
constexpr int kCutByTime = 1;
constexpr int kDefaultFileSizeMb = 128;
constexpr int kDefaultFileMinutes = 60;

struct FileSettings {
    std::string recordFolder;  // UTF-8
    std::string photoFolder;
    int cutMode = kCutBySize;
    std::string limit;    // the limit edit's text for the cut mode
    int fileFormat = 1;   // 0 Matroska, 1 AVI
    int photoFormat = 0;  // 0 BMP, 1 JPEG
};

FileSettings LoadFileSettings(ICuConfig* config);
// The limit edit's text when `cutMode` is chosen: the stored value, or the default.
std::string StoredLimitText(ICuConfig* config, int cutMode);
// The limit edit's longest text for the cut mode (999 MB, 99 minutes).
int LimitEditLength(int cutMode);
// Writes every key of the page; an empty or zero limit stores the default.
void ApplyFileSettings(ICuConfig* config, const FileSettings& settings);
