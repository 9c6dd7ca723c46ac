/*
 * Turns the text values of the recording and snapshot keys into numbers, with a fallback for each
 * missing key. The settings-object overload wraps its lookup in a lambda for the other one; a null
 * object makes every key missing.
 */
#include "plugins/kit/MediaSettings.h"

#include "common/StringUtil.h"
#include "xml/ICuConfig.h"

namespace {
int IntOr(const char* text, int missing) { return text != nullptr ? StrToInt(text) : missing; }
}  // namespace

MediaSettings ReadMediaSettings(const MediaSettingValue& value) {
    MediaSettings settings;
    settings.limitType = IntOr(value("rec_stoptype"), 0);
    settings.limit = 128;
    if (settings.limitType == 0) {
        settings.limit = IntOr(value("rec_filesize"), 128);
        if (settings.limit < 1) settings.limit = 128;
    } else if (settings.limitType == 1) {
        settings.limit = IntOr(value("rec_filetime"), 128);
        // A stored "0" becomes 60 minutes here, while a missing key stays at 128.
        if (settings.limit < 1) settings.limit = 60;
    }
    settings.format = IntOr(value("rec_fileformat"), 1);
    settings.jpeg = IntOr(value("photo_format"), 0) == 1;
    return settings;
}

MediaSettings ReadMediaSettings(ICuConfig* config) {
    return ReadMediaSettings(
        [config](const char* key) { return config ? config->GetValue("realtime", key) : nullptr; });
}
