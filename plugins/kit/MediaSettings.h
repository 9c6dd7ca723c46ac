#pragma once
// How recordings and snapshots of the live and recorded-video views are made, read from the keys
// of section "realtime" (missing keys take their defaults).
#include <functional>
#include <string>

struct MediaSettings {
    int limitType = 0;  // rec_stoptype: 0 size, 1 time, others never end by themselves
    int limit = 128;    // MiB for size, minutes for time
    int format = 1;     // rec_fileformat: 0 Matroska, 1 AVI, 2 raw
    bool jpeg = false;  // photo_format 1; anything else BMP
};

// The value of a "realtime" key, or null when it is missing.
using MediaSettingValue = std::function<const char*(const char* key)>;

MediaSettings ReadMediaSettings(const MediaSettingValue& value);

class ICuConfig;
// The same from the settings object (null: the defaults).
MediaSettings ReadMediaSettings(ICuConfig* config);
