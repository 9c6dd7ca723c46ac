#pragma once
// A file opened for reading, closed with its owner.
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/UniqueFd.h"

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

    bool IsOpen() const { return m_fd.valid(); }
    long long Size() const {
        struct stat info;
        return ::fstat(m_fd.get(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
    }
    // Reads until `count` bytes or the end of the file; -1 on a read error.
    long long Read(void* buffer, size_t count) {
        size_t done = 0;
        while (done < count) {
            ssize_t n = ::read(m_fd.get(), static_cast<char*>(buffer) + done, count - done);
            if (n < 0) return -1;
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        return static_cast<long long>(done);
    }

private:
    UniqueFd m_fd;
};
