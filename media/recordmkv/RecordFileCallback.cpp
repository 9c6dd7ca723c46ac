/*
 * Puts libebml's reads, seeks and writes onto one C stream. A failed create, seek, write or close
 * sets a flag that is never cleared, so one check after many calls is enough.
 */
#include "recordmkv/RecordFileCallback.h"

namespace {
// Clusters are rendered in one go; a large buffer keeps that to few system calls.
constexpr size_t kFileBufferBytes = 1 << 20;
}  // namespace

RecordFileCallback::RecordFileCallback(const std::string& path) {
    // The plus allows reading back what was written; the e keeps the descriptor from programs
    // started by exec.
    m_file = std::fopen(path.c_str(), "wb+e");
    if (m_file == nullptr) {
        m_failed = true;
        return;
    }
    // Must come before the first read or write on the stream.
    std::setvbuf(m_file, nullptr, _IOFBF, kFileBufferBytes);
}

RecordFileCallback::~RecordFileCallback() { close(); }

uint32_t RecordFileCallback::read(void* buffer, size_t size) {
    if (m_file == nullptr) return 0;
    return uint32_t(std::fread(buffer, 1, size, m_file));
}

void RecordFileCallback::setFilePointer(int64_t offset, libebml::seek_mode mode) {
    if (m_file == nullptr || fseeko(m_file, off_t(offset), int(mode)) != 0) m_failed = true;
}

size_t RecordFileCallback::write(const void* buffer, size_t size) {
    if (m_file == nullptr) return 0;
    size_t written = std::fwrite(buffer, 1, size, m_file);
    if (written != size) m_failed = true;
    return written;
}

uint64_t RecordFileCallback::getFilePointer() {
    if (m_file == nullptr) return 0;
    off_t at = ftello(m_file);
    return at < 0 ? 0 : uint64_t(at);
}

void RecordFileCallback::close() {
    // Lets the destructor run after an explicit close without closing twice.
    if (m_file == nullptr) return;
    if (std::fclose(m_file) != 0) m_failed = true;
    m_file = nullptr;
}
