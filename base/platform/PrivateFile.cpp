/*
 * Opens owner-only files and wraps the descriptor in an object that closes it once.
 * OpenPrivateFile turns a mode into open flags and narrows the permissions; PrivateFile stores the
 * result, with -1 standing for no file.
 */
#include "platform/PrivateFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

int OpenPrivateFile(const char* path, PrivateFileMode mode) {
    // Returns before the fchmod below, so a file that is only read keeps its permissions.
    if (mode == PrivateFileMode::ReadOnly) return ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    int flags = O_CLOEXEC | O_NOFOLLOW | O_CREAT;
    switch (mode) {
    case PrivateFileMode::Append:
        flags |= O_WRONLY | O_APPEND;
        break;
    case PrivateFileMode::Truncate:
        flags |= O_WRONLY | O_TRUNC;
        break;
    case PrivateFileMode::CreateNew:
        flags |= O_WRONLY | O_EXCL;
        break;
    case PrivateFileMode::ReadWrite:
    case PrivateFileMode::ReadOnly:  // handled above
        flags |= O_RDWR;
        break;
    }
    int fd = ::open(path, flags, 0600);
    if (fd < 0) return -1;
    // The mode given to open is cut by the umask, and an older file may be open to others.
    if (::fchmod(fd, 0600) != 0) {
        // close may overwrite errno, and the caller needs the reason fchmod failed.
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

PrivateFile::PrivateFile(const std::string& path, PrivateFileMode mode) : m_fd(OpenPrivateFile(path.c_str(), mode)) {}

PrivateFile::~PrivateFile() { Close(); }

// The source is left at -1, so only one of the two objects closes the descriptor.
PrivateFile::PrivateFile(PrivateFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

PrivateFile& PrivateFile::operator=(PrivateFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool PrivateFile::Write(const void* data, size_t length) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < length) {
        // write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at offset
        // 4 with 6 left.
        ssize_t n = ::write(m_fd, bytes + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void PrivateFile::Close() {
    // m_fd becomes -1 before the call, so a second Close, or the destructor after it, does
    // nothing.
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
}
