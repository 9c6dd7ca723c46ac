/*
 * Moves the file page's values between the configuration and a plain struct. Loading turns unknown
 * stored values into valid choices, so the page starts from a known state, and applying writes
 * them back. The size limit and the time limit have separate keys, and the cut mode decides which
 * one is read or written.
 */
#include "plugins/rtvideo/models/FileSettingsModel.h"

#include "common/StringUtil.h"
#include "plugins/rtvideo/models/RealtimeSettings.h"

FileSettings LoadFileSettings(ICuConfig* config) {
    FileSettings settings;
    settings.recordFolder = ReadRealtimeText(config, "rec_path", "");
    settings.photoFolder = ReadRealtimeText(config, "photo_path", "");
    settings.cutMode = ReadRealtimeInt(config, "rec_stoptype", kCutBySize) == kCutByTime ? kCutByTime : kCutBySize;
    settings.limit = StoredLimitText(config, settings.cutMode);
    // Unknown values fall to the default: a stored 5 gives 1 here, and 0 for the photo format
    // below.
    settings.fileFormat = ReadRealtimeInt(config, "rec_fileformat", 1) == 0 ? 0 : 1;
    settings.photoFormat = ReadRealtimeInt(config, "photo_format", 0) == 1 ? 1 : 0;
    return settings;
}

std::string StoredLimitText(ICuConfig* config, int cutMode) {
    const bool bySize = cutMode == kCutBySize;
    // Each mode reads its own key, so switching the mode shows that mode's limit. A stored -5 in
    // time mode gives "60".
    const int stored = ReadRealtimeInt(config, bySize ? "rec_filesize" : "rec_filetime", 0);
    return std::to_string(stored > 0 ? stored : bySize ? kDefaultFileSizeMb : kDefaultFileMinutes);
}

int LimitEditLength(int cutMode) { return cutMode == kCutBySize ? 3 : 2; }

void ApplyFileSettings(ICuConfig* config, const FileSettings& settings) {
    WriteRealtimeText(config, "rec_path", settings.recordFolder);
    WriteRealtimeText(config, "photo_path", settings.photoFolder);
    const bool bySize = settings.cutMode != kCutByTime;
    WriteRealtimeInt(config, "rec_stoptype", bySize ? kCutBySize : kCutByTime);
    // The edit's text is turned into a number here. The key of the mode not chosen is left as it
    // was.
    const int limit = StrToInt(settings.limit);
    if (bySize)
        WriteRealtimeInt(config, "rec_filesize", limit > 0 ? limit : kDefaultFileSizeMb);
    else
        WriteRealtimeInt(config, "rec_filetime", limit > 0 ? limit : kDefaultFileMinutes);
    WriteRealtimeInt(config, "rec_fileformat", settings.fileFormat);
    WriteRealtimeInt(config, "photo_format", settings.photoFormat);
}
