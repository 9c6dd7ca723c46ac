#pragma once
// The log writer: callers copy text into a ring under a lock and signal; the writer
// thread ("ZTrunk") writes it to the file. A full ring drops text; nothing waits for
// the file. The file is emptied when opened and again whenever it passes its limit;
// it is opened under the private-file rule (0600, no symbolic link followed).
#include <condition_variable>
#include <cstdarg>
#include <mutex>
#include <string>

#include "platform/PrivateFile.h"
#include "stream/log/ZLogRing.h"
#include "stream/thread/ZThread.h"

class ZTrunk : public ZThread {
public:
    static constexpr long kDefaultFileLimit = 8388608;

    // Opens (truncating) `path`; StartThread then starts the writer. Without a file
    // the log keeps running and drops what it is given.
    ZTrunk(const std::string& path, long fileLimit = kDefaultFileLimit);
    // Lets the writer finish what it holds, then closes the file.
    ~ZTrunk() override;

    // False when the writer thread could not be started.
    bool Running() const { return Started(); }

    // Copies one line made of `pieces` (each cut to the ring's reservation of at most
    // 1024 bytes, so at most 1023 characters of text) into the ring and wakes the writer.
    void WritePieces(const char* const* pieces, size_t count);
    // A formatted piece for WritePieces; a formatting error gives "".
    static std::string Format(const char* format, va_list arguments);

    // Waits until the writer has written everything committed so far (for tests and shutdown).
    void Drain();

    // Asks the writer to finish what it holds and end; returns at once.
    void RequestStop() override;

protected:
    int Run() override;

private:
    void OpenFile();

    std::string m_path;
    long m_fileLimit;
    PrivateFile m_file;
    long m_bytesWritten = 0;

    std::mutex m_lock;
    std::condition_variable m_textWaiting;
    std::condition_variable m_written;
    bool m_signalled = false;
    bool m_stop = false;
    bool m_writing = false;
    ZLogRing m_ring;
};
