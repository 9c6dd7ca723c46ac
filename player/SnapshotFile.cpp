/*
 * Makes a uniquely named empty file for a snapshot and later copies its content elsewhere. File
 * errors come back as "" or false rather than as exceptions.
 */
#include "player/SnapshotFile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

std::string MakeSnapshotFile(const std::string& folder) {
    if (folder.empty()) return "";
    // The suffix ".jpg" has four characters, the length mkstemps is given below; change both
    // together.
    std::string name = folder + "snapshot-XXXXXX.jpg";
    // mkstemps writes the name it chose over the X characters, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // mkstemps creates the file 0600 with O_EXCL: no file of the name existed before.
    int fd = mkstemps(buffer.data(), 4);
    if (fd < 0) return "";
    // Only the name is wanted; the empty file stays and keeps the name taken.
    close(fd);
    return buffer.data();
}

bool CopySnapshot(const std::string& snapshot, const std::string& destination) {
    std::error_code error;
    std::filesystem::copy_file(snapshot, destination, std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}
