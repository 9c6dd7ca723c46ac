/*
 * A mutex-guarded FIFO of byte buffers: Push copies the caller's bytes in at the back, and
 * PopOldest copies them out from the front.
 */
#include "net/DataSendQueue.h"

#include <cstring>

void CDataSendQueue::Push(const char* data, int length, uint32_t tick) {
    if (data == nullptr || length <= 0) return;  // nothing to send
    Buffer buffer{tick, std::vector<uint8_t>(data, data + length)};
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.push_back(std::move(buffer));
}

int CDataSendQueue::PopOldest(std::vector<uint8_t>& into) {
    // Lives outside the locked block, so the copy into the caller's vector runs without holding up
    // Push.
    Buffer oldest;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_buffers.empty()) return 0;
        oldest = std::move(m_buffers.front());
        m_buffers.pop_front();
    }
    // The vector grows but never shrinks, so its size may exceed the buffer; only the returned
    // length counts.
    if (into.size() < oldest.bytes.size()) into.resize(oldest.bytes.size());
    if (!oldest.bytes.empty()) std::memcpy(into.data(), oldest.bytes.data(), oldest.bytes.size());
    return static_cast<int>(oldest.bytes.size());
}

void CDataSendQueue::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.clear();
}

size_t CDataSendQueue::Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffers.size();
}
