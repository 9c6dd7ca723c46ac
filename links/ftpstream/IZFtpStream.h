#pragma once
// ZevoFtpStream: reads files from an FTP server, in two independent ways.
//  - Synchronous: Connect, then ReadFile returns the whole file in one buffer
//    (GetFileSize learns its size first). The file found by GetFileSize is the
//    one ReadFile reads, once: connect again before the next file.
//  - Asynchronous: Open logs in and starts a worker; RequestFile queues paths,
//    and the worker reads the newest request first and hands the file to the
//    data callback in pieces of up to 2048 bytes. No call marks a file's end.
//    A file that brings nothing for 15 s, or takes longer than that plus its
//    size at 16 KiB/s, is given up (and logged) for the next request.
// Paths go to the server as given ("/a/b.jpg" from its root, "b.jpg" from the
// login folder). Texts are UTF-8.
#include <atomic>
#include <cstdint>

#include "common/TavUnknown.h"
#include "common/ZevoExport.h"

// Runs on the worker thread; the data is valid during the call only.
using FtpDataCallback = void (*)(const char* data, int length, void* user);

class IZFtpStream : public ITavUnknown {
public:
    // Ends both ways: closes the connection, stops the worker, drops queued requests.
    virtual void Close() = 0;
    virtual void SetDataCallback(FtpDataCallback callback, void* user) = 0;
    // Logs in, in passive mode. `timeoutMs` bounds every synchronous step:
    // one that brings nothing for that long fails. 0, or -1.
    virtual int Connect(const char* host, int port, const char* user, const char* password, uint32_t timeoutMs) = 0;
    // Logs in for the worker and starts it: with both user and password, on
    // `port` in passive mode; otherwise anonymously on port 21 in active mode.
    // 0, or -1.
    virtual int Open(const char* host, int port, const char* user, const char* password) = 0;
    // The whole file in a new buffer of size + 1 bytes ending in a zero,
    // released with FreeBuffer; its size in sizeLowHigh[0] (low 32 bits) and
    // sizeLowHigh[1] (high 32 bits). -1 for a missing or empty file, a file
    // above kMaxFtpFileBytes, a transfer that stalls for the time-out, takes
    // longer than the time-out plus the size at 16 KiB/s, ends short or brings
    // more than the size: no buffer is returned then.
    virtual int ReadFile(const char* path, char** buffer, uint32_t* sizeLowHigh) = 0;
    // Bounds every later GetFileSize and ReadFile: a read takes `totalMs` at
    // most whatever the file's size (0: the stall and rate bounds only), and
    // either ends early, as a failure, once `*cancel` is true (null: never).
    // The flag outlives the reads; another thread may set it.
    virtual void SetReadLimit(uint32_t totalMs, const std::atomic<bool>* cancel) = 0;
    // Queues a path for the worker (also before Open); 0.
    virtual int RequestFile(const char* path) = 0;
    // The size the server reports, 0 when not connected or the file cannot be read.
    virtual uint64_t GetFileSize(const char* path) = 0;
    virtual void FreeBuffer(char* buffer) = 0;

protected:
    virtual ~IZFtpStream() = default;
};

// The largest file ReadFile reads (a map picture is far smaller).
constexpr uint64_t kMaxFtpFileBytes = 32ull * 1024 * 1024;

// A stream with one reference, unconnected; null when the network library cannot start.
ZEVO_EXTERN_C IZFtpStream* ZCreateFtpStream();
