#include "vendor/playcore/ReplaceFile.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/FdIo.h"

namespace {
// Owns a descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    bool Close() {
        if (m_fd < 0) return true;
        int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

}  // namespace

std::string TemporaryBeside(const std::string& path) {
    if (path.empty()) return {};
    std::string name = path + ".partXXXXXX";
    FileDescriptor fd(::mkstemp(name.data()));
    if (fd.Get() < 0) return {};
    return name;
}

bool RenameIntoPlace(const std::string& temporary, const std::string& path) {
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

bool ReplaceFileWith(const std::string& path, const uint8_t* data, size_t length) {
    std::string temporary = TemporaryBeside(path);
    if (temporary.empty()) return false;
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    bool written = fd.Get() >= 0 && WriteFully(fd.Get(), data, length);
    if (!fd.Close() || !written) {
        std::remove(temporary.c_str());
        return false;
    }
    return RenameIntoPlace(temporary, path);
}
