#include "stream/log/ZTrunk.h"

#include <cstdio>
#include <cstring>

#include "common/DebugPrintf.h"

ZTrunk::ZTrunk(const std::string& path, long fileLimit) : ZThread("ZTrunk"), m_path(path), m_fileLimit(fileLimit) {
    // The writer is started by the owner once the object is whole (StartThread),
    // so the new thread never sees a half-built object.
    OpenFile();
}

ZTrunk::~ZTrunk() {
    RequestStop();
    JoinThread();
}

void ZTrunk::OpenFile() {
    m_file = PrivateFile(m_path, PrivateFileMode::Truncate);
    m_bytesWritten = 0;
    if (m_file.IsOpen())
        DebugPrintf("Mode:%d, Succeed to open log file for writing: %s\n", -1, m_path.c_str());
    else
        DebugPrintf("Failed to open log file: %s\n", m_path.c_str());
}

std::string ZTrunk::Format(const char* format, va_list arguments) {
    char text[ZLogRing::kMaxReservation];
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    if (length < 0) return std::string();
    return std::string(text, std::min<size_t>(static_cast<size_t>(length), sizeof text - 1));
}

void ZTrunk::WritePieces(const char* const* pieces, size_t count) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (size_t i = 0; i < count; ++i) {
        size_t room = 0;
        char* reservation = m_ring.Reserve(room);
        if (!reservation) break;  // the ring is full: the rest of the line is lost
        size_t length = std::min(std::strlen(pieces[i]), room - 1);
        std::memcpy(reservation, pieces[i], length);
        m_ring.Commit(reservation, length);
    }
    m_signalled = true;
    m_textWaiting.notify_one();
}

void ZTrunk::Drain() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_written.wait(lock, [this] { return (m_ring.Empty() && !m_writing) || !Started(); });
}

void ZTrunk::RequestStop() {
    ZThread::RequestStop();
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = true;
    m_signalled = true;
    m_textWaiting.notify_one();
}

int ZTrunk::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    while (true) {
        m_textWaiting.wait(lock, [this] { return m_signalled; });
        m_signalled = false;
        // Write everything that is there; on a stop request this is the last pass.
        while (!m_ring.Empty()) {
            size_t length = 0;
            const char* region = m_ring.Peek(length);
            m_writing = true;
            lock.unlock();  // callers go on filling the ring while the file is written
            if (m_file.IsOpen()) {
                m_file.Write(region, length);
                m_bytesWritten += static_cast<long>(length);
                if (m_bytesWritten > m_fileLimit) {
                    m_file.Close();
                    OpenFile();  // starts the file afresh; no backup copy
                }
            }
            lock.lock();
            m_writing = false;
            m_ring.Consume(length);
        }
        m_written.notify_all();
        if (m_stop) return 0;
    }
}
