#include "playwnd/session/FrameQueue.h"

#include <cstring>

#include "common/DebugPrintf.h"

ZFrameHeader HeaderOf(const FrameBlock& frame) {
    ZFrameHeader header{};
    if (frame.size() >= sizeof header) std::memcpy(&header, frame.data(), sizeof header);
    return header;
}

bool FrameQueue::Push(const void* frame, int length) {
    if (frame == nullptr || length <= 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(frame);
    FrameBlock copy(bytes, bytes + length);
    std::lock_guard<std::mutex> lock(m_mutex);
    bool dropped = false;
    if (m_frames.size() >= kFrameQueueLimit) {
        DebugPrintf("ready to throw frame.....................\n");
        m_frames.clear();
        dropped = true;
    }
    m_frames.push_back(std::move(copy));
    return dropped;
}

bool FrameQueue::Pop(FrameBlock& frame, size_t* waiting) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (waiting != nullptr) *waiting = m_frames.size();
    if (m_frames.empty()) return false;
    frame = std::move(m_frames.front());
    m_frames.pop_front();
    return true;
}

bool FrameQueue::InspectFront(const std::function<void(const FrameBlock&)>& look) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.empty()) return false;
    look(m_frames.front());
    return true;
}

void FrameQueue::DropFront() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_frames.empty()) m_frames.pop_front();
}

void FrameQueue::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
}

size_t FrameQueue::Size() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}
