/*
 * Builds the file names of a download and manages the files that go by them. The name is split
 * into a base, which identifies the record, and the length in seconds, so that cleaning up can
 * recognise the same record saved with another length. The marker path is derived from the
 * finished name, and creating the marker is a separate step that reports an existing one as an
 * error.
 */
#include "plugins/hisvideo/models/DownloadFileNames.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/StringUtil.h"
#include "plugins/hisvideo/models/DownloadNames.h"
#include "record/RecordTime.h"

namespace {

// The part of a fixed-width text field from `from`, at most `count` characters.
std::string FieldPart(const char* field, size_t size, size_t from, size_t count) {
    std::string text = TextFromField(field, size);
    // substr throws when the start lies beyond the end, so a text that is too short gives an empty
    // part.
    return from < text.size() ? text.substr(from, count) : std::string();
}

// A lone "/" is kept, as removing it would turn the root into an empty path.
std::string FolderWithoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

DownloadFileNames MakeDownloadFileNames(const std::string& folder, const std::string& cacheFolder,
                                        const ZStoreLogQuery& search, const ZStoreLogRecord& row,
                                        const ZPlayChannelInfo& channel, int fileFormat) {
    const std::string channelId = TextFromField(channel.channelId, sizeof channel.channelId);
    const int64_t begin = ParseRecordTime(TextFromField(row.begTime, sizeof row.begTime).c_str());
    const int64_t end = ParseRecordTime(TextFromField(row.endTime, sizeof row.endTime).c_str());
    DownloadFileNames names;
    names.extension = DownloadFileChoice(TextFromField(channel.decoder, sizeof channel.decoder), fileFormat).extension;
    // Cleaning turns an empty part into "_", so a channel id too short for the two id parts still
    // gives a name with every separator in place. An unreadable start time is simply left empty.
    StrFormat(names.baseName, "%s(%s-%s-%s-%d-%d@",
              SanitiseFileName(TextFromField(search.guName, sizeof search.guName)).c_str(),
              begin >= 0 ? FormatRecordTimeCompact(begin).c_str() : "",
              SanitiseFileName(FieldPart(channel.channelId, sizeof channel.channelId, 8, 8), 8).c_str(),
              SanitiseFileName(FieldPart(channel.channelId, sizeof channel.channelId, 22, 2), 2).c_str(), row.recType,
              search.storeType);
    std::string finalName;
    // A record from 10:00:00 to 10:05:30 adds "330)" and the extension to the base. When either
    // time is unreadable the length is 0.
    StrFormat(finalName, "%s%lld)%s", names.baseName.c_str(),
              static_cast<long long>(begin >= 0 && end >= 0 ? end - begin : 0), names.extension.c_str());
    names.finalPath = FolderWithoutSlash(folder) + "/" + finalName;
    names.marker = ReservationMarkerPath(cacheFolder, names.finalPath);
    return names;
}

void RemoveEarlierDownloads(const DownloadFileNames& names) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(names.finalPath).parent_path();
    const std::string tail = ")" + names.extension;
    std::error_code error;
    // With the error code a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The name must be longer than both ends together, so they cannot overlap and at least one
        // character is left for the length.
        if (name.size() <= names.baseName.size() + tail.size()) continue;
        if (name.compare(0, names.baseName.size(), names.baseName) != 0) continue;
        // The bracket is part of the tail, so a partial file ending in ")[P45%].mkv" does not
        // match and stays.
        if (name.compare(name.size() - tail.size(), tail.size(), tail) != 0) continue;
        const std::string length =
            name.substr(names.baseName.size(), name.size() - names.baseName.size() - tail.size());
        if (length.find_first_not_of("0123456789") != std::string::npos) continue;
        if (!entry.is_regular_file(error)) continue;
        fs::remove(entry.path(), error);
    }
}

int CreateReservationMarker(const std::string& path) {
    // Test and creation are one step of the system, so of two callers just one succeeds and the
    // other gets EEXIST.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}
