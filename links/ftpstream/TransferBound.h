#pragma once
// How long a transfer may take: it fails when nothing arrives for the stall
// time, and when it takes longer than the stall time plus its size at the
// minimum rate, so a server sending one byte now and then cannot hold the
// reader for as long as it likes.
#include <cstdint>

#include "platform/Clock.h"

class CTransferBound {
public:
    // Slowest rate a whole transfer may keep (a map picture of 1 MB: 64 s).
    static constexpr uint64_t kMinBytesPerSecond = 16384;

    CTransferBound(IClock& clock, uint32_t stallMs);
    // The size the transfer is expected to have, once known.
    void SetExpectedSize(uint64_t bytes) { m_expected = bytes; }
    // The longest the whole transfer may take whatever its size; 0: no cap.
    void SetTotalCap(uint64_t ms) { m_capMs = ms; }
    // Bytes arrived; `total` is the count so far.
    void Arrived(uint64_t total);
    // Null while the transfer is within its bounds, else why it is not.
    const char* Exceeded() const;
    // The longest the whole transfer may take, by the size known so far.
    uint64_t AllowedMs() const;

private:
    IClock& m_clock;
    uint32_t m_stallMs;
    uint32_t m_start;
    uint32_t m_lastBytes;
    uint64_t m_expected = 0;
    uint64_t m_received = 0;
    uint64_t m_capMs = 0;
};
