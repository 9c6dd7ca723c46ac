/*
 * Writes header bytes and frame payloads straight to a file descriptor. WriteHeader and WriteFrame
 * both end in WriteAll, which refuses to work until Open has succeeded.
 */
#include "record/CPrivateRec.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/FdIo.h"
#include "recordmkv/RecordFrame.h"

void CPrivateRec::SetParam(const RecordWriterParam* /*param*/) {}

int CPrivateRec::Open(const char* path, const char* /*mode*/) {
    if (path == nullptr) return -1;
    // O_TRUNC empties an existing file, while O_EXCL makes the open fail on it and leaves its
    // content alone.
    int create = m_replaceExisting ? O_TRUNC : O_EXCL;
    m_file.reset(::open(path, O_WRONLY | O_CREAT | create | O_CLOEXEC, 0644));
    m_lastError = m_file.valid() ? 0 : errno;
    return m_file.valid() ? 0 : -1;
}

int CPrivateRec::WriteHeader(const uint8_t* data, int length) {
    if (length < 0 || (data == nullptr && length > 0)) return -1;
    return WriteAll(data, size_t(length));
}

int CPrivateRec::WriteFrame(const uint8_t* frame, int length) {
    RecordFrame parsed{};
    if (!ReadRecordFrame(frame, length, &parsed)) return -1;
    return WriteAll(parsed.payload, parsed.size);
}

int CPrivateRec::WriteAll(const uint8_t* data, size_t size) {
    // The size is handed back as an int, so anything above that range is refused.
    if (!m_file.valid() || size > 0x7FFFFFFF) return -1;
    return WriteFully(m_file.get(), data, size) ? int(size) : -1;
}

int CPrivateRec::Close() {
    m_file.reset();
    return 0;
}
