/*
 * Writes the bytes to a new file beside the target, syncs and closes it, then renames it over the
 * target. The rename runs only when writing, syncing and closing all succeeded, so until then the
 * target is untouched. The first failure sets the error text, and the temporary file is removed.
 */
#include "xml/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/FdIo.h"
#include "platform/UniqueFd.h"

namespace {

// Reads errno, so it must be called before another call can change it.
std::string Describe(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// A temporary name beside `path` that no other writer uses: the process id and
// a counter, created exclusively.
int CreateTemporary(const std::string& path, std::string& temporary) {
    // Threads share the process id, so the atomic counter keeps their names apart.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; other errors end the loop at once.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    std::string temporary;
    UniqueFd fd(CreateTemporary(path, temporary));
    if (fd.get() < 0) {
        error = Describe("cannot create a temporary file for", path);
        return false;
    }
    // A replaced file keeps its permissions.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd.get(), old.st_mode & 07777);

    bool written =
        WriteFully(fd.get(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) && ::fsync(fd.get()) == 0;
    if (!written) error = Describe("cannot write", temporary);
    // Closing can report a late write error; a message set earlier is kept.
    if (!fd.close() && written) {
        written = false;
        error = Describe("cannot write", temporary);
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = Describe("cannot replace", path);
    }
    if (!written) ::unlink(temporary.c_str());
    return written;
}
