#pragma once
// The file a Matroska recording is rendered into: libebml's output interface
// over a C stream. Unlike libebml's own stdio callback it never throws: a file
// that cannot be created, a short write or a failed seek only set the error
// flag, which the packer checks.
#include <ebml/IOCallback.h>

#include <cstdio>
#include <string>

class RecordFileCallback : public libebml::IOCallback {
public:
    // Creates or truncates the file for reading and writing.
    explicit RecordFileCallback(const std::string& path);
    ~RecordFileCallback() override;
    RecordFileCallback(const RecordFileCallback&) = delete;
    RecordFileCallback& operator=(const RecordFileCallback&) = delete;

    bool Failed() const { return m_failed; }

    uint32_t read(void* buffer, size_t size) override;
    void setFilePointer(int64_t offset, libebml::seek_mode mode = libebml::seek_beginning) override;
    size_t write(const void* buffer, size_t size) override;
    uint64_t getFilePointer() override;
    // Flushes and closes; a failure to write the rest sets the error flag.
    void close() override;

private:
    std::FILE* m_file = nullptr;
    bool m_failed = false;
};
