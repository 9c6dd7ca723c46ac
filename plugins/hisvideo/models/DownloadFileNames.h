#pragma once
// The files of one record download: its name in the download folder, the
// files of earlier downloads of the same record (another length), and the
// reservation marker that keeps a second download of it from starting while
// the first one waits.
#include <string>

#include "device/DeviceRecords.h"
#include "playwnd/ZPlayChannelInfo.h"

struct DownloadFileNames {
    std::string extension;  // by the recording rule: the vendor's raw file, else ".mkv" / ".avi"
    std::string baseName;   // "<channel>(<start>-<id part>-<id part>-<type>-<store>@"
    std::string finalPath;  // "<folder>/<baseName><seconds>)<extension>"
    std::string marker;     // "<cache folder><final name>.temp"
};

// The names of a download of `row` found by `search` on `channel`. The
// extension is the one the download's writer is chosen by: from the decoder
// adapter named in `channel` (filled when the record was located) and the
// format setting (0 Matroska, else AVI). Every part that comes from the CMS is
// cleaned first, so the name stays one file in `folder`. `cacheFolder` ends
// with "/".
DownloadFileNames MakeDownloadFileNames(const std::string& folder, const std::string& cacheFolder,
                                        const ZStoreLogQuery& search, const ZStoreLogRecord& row,
                                        const ZPlayChannelInfo& channel, int fileFormat);

// Deletes the files of earlier downloads of the same record: exactly
// "<baseName><digits>)<extension>" in the folder of `names.finalPath`; nothing else.
void RemoveEarlierDownloads(const DownloadFileNames& names);

// Creates the marker only when it does not exist yet (O_EXCL); 0, or the errno.
int CreateReservationMarker(const std::string& path);
