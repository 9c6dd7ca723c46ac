#pragma once
// The files of one record download: its name in the download folder, the
// files of earlier downloads of the same record (another length), and the
// reservation marker that keeps a second download of it from starting while
// the first one waits.
#include <string>

#include "device/DeviceRecords.h"
#include "playwnd/ZPlayChannelInfo.h"

struct DownloadFileNames {
    std::string extension;  // ".hik", ".dah", ".hbn", ".xmt", else ".mkv" / ".avi"
    std::string baseName;   // "<channel>(<start>-<id part>-<id part>-<type>-<store>@"
    std::string finalPath;  // "<folder>/<baseName><seconds>)<extension>"
    std::string marker;     // "<cache folder><final name>.temp"
};

// The extension by the vendor code that starts the channel id (without regard
// to case); other channels by the format setting (0 Matroska, else AVI).
std::string DownloadFileExtension(const std::string& channelId, int fileFormat);

// The names of a download of `row` found by `search` on `channel`. Every part
// that comes from the CMS is cleaned first, so the name stays one file in
// `folder`. `cacheFolder` ends with "/".
DownloadFileNames MakeDownloadFileNames(const std::string& folder, const std::string& cacheFolder,
                                        const ZStoreLogQuery& search, const ZStoreLogRecord& row,
                                        const ZPlayChannelInfo& channel, int fileFormat);

// Deletes the files of earlier downloads of the same record: exactly
// "<baseName><digits>)<extension>" in the folder of `names.finalPath`; nothing else.
void RemoveEarlierDownloads(const DownloadFileNames& names);

// Creates the marker only when it does not exist yet (O_EXCL); 0, or the errno.
int CreateReservationMarker(const std::string& path);
