#pragma once

#include <cstdint>
#include <cstring>

// Where and how recordings are downloaded; kept in section "history" of the
// client configuration. Compared and copied as a whole.
struct DownloadSettings {
    wchar_t savePath[220];       // terminated; at most 219 characters
    int32_t fileFormat;          // 1 AVI, 0 Matroska
    int32_t maxDownloads;        // 1 to 5
    int32_t promptOnCompletion;  // 1 a toast when a download ends, 0 none

    bool operator==(const DownloadSettings& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
    bool operator!=(const DownloadSettings& other) const { return !(*this == other); }
};
