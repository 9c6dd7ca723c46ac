#pragma once
// The one rule for files only their owner may read (logs, keys, settings, debug
// copies, crash reports): a file created here has mode 0600 whatever the umask,
// an older file at the path is narrowed to 0600, and a symbolic link at the path
// is never followed (the open fails with ELOOP; the link's target is untouched).
#include <cstddef>
#include <string>

enum class PrivateFileMode {
    Append,     // write-only at the end; created when missing
    Truncate,   // write-only from an empty file; created when missing
    CreateNew,  // write-only; fails with EEXIST when anything is at the path
    ReadWrite,  // read and write, content kept; created when missing
    ReadOnly,   // read an existing file (never created, its mode left as it is)
};

// Opens `path` under the rule; the descriptor is close-on-exec. Returns -1 with
// errno set on failure. Async-signal-safe, so a crash handler may use it.
// Serves every private writer: logs (Append), debug copies, crash reports and
// temporary files renamed into place (Truncate), key files (CreateNew, then
// ReadOnly), lock files (ReadWrite).
int OpenPrivateFile(const char* path, PrivateFileMode mode);

// Owns a descriptor opened by OpenPrivateFile and closes it when dropped.
class PrivateFile {
public:
    PrivateFile() = default;
    PrivateFile(const std::string& path, PrivateFileMode mode);
    ~PrivateFile();
    PrivateFile(PrivateFile&& other) noexcept;
    PrivateFile& operator=(PrivateFile&& other) noexcept;
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // Writes all of the bytes, going on after interrupted writes; false on an error.
    bool Write(const void* data, size_t length);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    void Close();

private:
    int m_fd = -1;
};
