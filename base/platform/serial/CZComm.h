#pragma once
// A serial port opened by path with the operator's line settings. A reader
// thread of its own receives what arrives and hands it to one callback, and
// writes the short requests handed to PostWrite. The caller blocks only in
// OpenComm and CloseComm.
#include "common/ZThreadOwner.h"
#include "platform/serial/SerialLineSettings.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Why OpenComm failed, for the operator's words.
enum class CommFault { None, Missing, Denied, NotSerial, InUse, Settings, Other };

class CZComm : private CZThreadOwner {
public:
    // Type kCommData: `data` holds `length` bytes received, valid only during
    // the call. Type kCommError: `value` is the errno of a failed read or write.
    using CommCallback = void (*)(int type, const uint8_t* data, int length, uint32_t value, void* user);
    static constexpr int kCommData = 1;
    static constexpr int kCommError = 2;
    static constexpr size_t kReadBufferSize = 1024;
    static constexpr size_t kWriteBufferSize = 512;

    CZComm() = default;
    ~CZComm() override;
    CZComm(const CZComm&) = delete;
    CZComm& operator=(const CZComm&) = delete;

    // Set by the owner while the port is closed.
    void SetCallback(CommCallback callback, void* user);

    // Closes any open port, then opens `path` for this process alone with
    // `settings`. 0 when opened, 1 when not (LastError says why; the port is
    // then closed).
    int OpenComm(const std::string& path, const SerialLineSettings& settings);
    // Stops and joins the reader before the port closes: no callback runs once
    // this returns. Safe when closed; never call it from the callback.
    void CloseComm();
    // Queues `length` bytes (1..kWriteBufferSize) for the reader to write; a
    // newer request replaces one not yet started. Input is never discarded.
    bool PostWrite(const uint8_t* bytes, size_t length);

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& LastError() const { return m_lastError; }
    CommFault LastFault() const { return m_lastFault; }
    // The system's error number behind CommFault::Other (0 when none).
    int LastErrno() const { return m_lastErrno; }

private:
    // Wakes the reader so it sees the stop request.
    void RequestStop() override;
    // Records why the open failed, closes the port and gives OpenComm's 1.
    int Fail(const std::string& step, const std::string& reason, CommFault fault, int error = 0);
    // The fault and text of a failed system call on the port.
    int FailWithErrno(const std::string& step, int error);
    void ReadThread();
    // Each returns 0, or the errno that ends the port's use.
    int ReceiveBytes();
    int SendBytes();
    void TakePendingWrite();
    void Report(int error);

    int m_fd = -1;
    int m_wake = -1;  // eventfd: stop or a write request
    std::atomic<bool> m_stop{false};
    CommCallback m_callback = nullptr;
    void* m_user = nullptr;
    std::string m_lastError;
    CommFault m_lastFault = CommFault::None;
    int m_lastErrno = 0;

    std::mutex m_writeLock;
    std::vector<uint8_t> m_pending;  // guarded by m_writeLock

    // The reader's own.
    std::array<uint8_t, kReadBufferSize> m_readBuffer{};
    std::vector<uint8_t> m_sending;
    size_t m_sent = 0;
    bool m_portFailed = false;
};
