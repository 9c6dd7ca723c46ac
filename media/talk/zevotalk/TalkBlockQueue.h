#pragma once
// The queue between two talk threads (recorded blocks, received frames).
// Bound and drop rule: when more than 50 blocks wait, an arrival first drops
// them all (a backlog is dropped whole rather than played or sent late).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class CTalkBlockQueue {
public:
    static constexpr size_t kMaxWaiting = 50;

    // Appends a copy; true when a backlog was dropped first.
    bool Push(const uint8_t* data, size_t size);
    // The oldest block, waiting up to `timeout` for one; false when none came.
    bool Pop(std::vector<uint8_t>& block, std::chrono::milliseconds timeout);
    // Wakes a waiting Pop at once.
    void Wake();
    void Clear();
    size_t Size();
    uint64_t Dropped();

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::vector<uint8_t>> m_blocks;
    uint64_t m_dropped = 0;
    bool m_woken = false;
};
