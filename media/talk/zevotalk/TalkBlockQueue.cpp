/*
 * Hands byte blocks from one thread to another in arrival order, with all state under one mutex.
 */
#include "talk/zevotalk/TalkBlockQueue.h"

bool CTalkBlockQueue::Push(const uint8_t* data, size_t size) {
    bool dropped = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The check precedes the append, so 51 blocks can wait: a Push at size 50 still appends,
        // and the next one finds 51, counts them as dropped and leaves only its own.
        if (m_blocks.size() > kMaxWaiting) {
            m_dropped += m_blocks.size();
            m_blocks.clear();
            dropped = true;
        }
        m_blocks.emplace_back(data, data + size);
    }
    m_ready.notify_one();
    return dropped;
}

bool CTalkBlockQueue::Pop(std::vector<uint8_t>& block, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait_for(lock, timeout, [this] { return !m_blocks.empty() || m_woken; });
    // One Pop uses up the wake, even when it returns a block. The flag lets a Wake sent before the
    // wait still end it.
    m_woken = false;
    if (m_blocks.empty()) return false;
    block = std::move(m_blocks.front());
    m_blocks.pop_front();
    return true;
}

void CTalkBlockQueue::Wake() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    m_ready.notify_all();
}

void CTalkBlockQueue::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_blocks.clear();
    m_woken = false;
}

size_t CTalkBlockQueue::Size() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks.size();
}

uint64_t CTalkBlockQueue::Dropped() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}
