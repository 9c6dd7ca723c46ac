#include "player/SnapshotFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// Closes the descriptor when the copy ends in any way.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

bool WriteAll(int fd, const char* bytes, ssize_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size_t(size));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= written;
    }
    return true;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string MakeSnapshotFile(const std::string& folder) {
    if (folder.empty()) return "";
    std::string name = folder + "snapshot-XXXXXX.jpg";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // mkstemps creates the file 0600 with O_EXCL: no file of the name existed before.
    int fd = mkstemps(buffer.data(), 4);
    if (fd < 0) return "";
    close(fd);
    return buffer.data();
}

bool CopySnapshot(const std::string& snapshot, const std::string& destination) {
    const Descriptor from{open(snapshot.c_str(), O_RDONLY | O_CLOEXEC)};
    if (from.fd < 0) return false;
    // A new picture gets the user's usual mode (0666 less the umask), not the
    // waiting file's 0600; a file replaced keeps its own.
    const Descriptor to{open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (to.fd < 0) return false;
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(from.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        if (!WriteAll(to.fd, chunk, got)) return false;
    }
    return true;
}

std::string ProposedSnapshotPath(const std::string& picturesFolder, const std::string& homeFolder, time_t now) {
    std::string folder = IsFolder(picturesFolder) ? picturesFolder : homeFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    struct tm local {};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "snapshot-%Y%m%d-%H%M%S.jpg", &local);
    return folder + name;
}
