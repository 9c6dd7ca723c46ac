#pragma once
// The ports of one stand-in play library: numbers 0..kPorts-1 handed out and
// taken back. A port in use by a call stays alive until the call ends, even
// when another thread frees its number meanwhile.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "vendor/playcore/CVendorPort.h"

class VendorPortTable {
public:
    static constexpr int32_t kPorts = 64;

    explicit VendorPortTable(bool programStreams) : m_programStreams(programStreams) {}
    // A free port number, -1 when all are taken.
    int32_t Allocate();
    bool Free(int32_t number);
    std::shared_ptr<CVendorPort> Find(int32_t number);

    // The library's last error code (0 none), per library as the vendors keep it.
    void SetLastError(int32_t code) { m_lastError = code; }
    int32_t LastError() const { return m_lastError; }

private:
    const bool m_programStreams;
    std::mutex m_mutex;
    std::array<std::shared_ptr<CVendorPort>, kPorts> m_ports;
    std::atomic<int32_t> m_lastError{0};
};
