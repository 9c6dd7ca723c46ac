#pragma once
// Whole buffers waiting to be sent, oldest first, each with the tick it was
// queued at. No bound: callers queue whole messages at their own pace, and
// the stream's Close frees whatever is left. Process-local: one mutex per queue.
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class CDataSendQueue {
public:
    void Push(const char* data, int length, uint32_t tick);
    // Moves the oldest buffer into `into`, growing it when it is too small;
    // the buffer's length, 0 when the queue is empty.
    int PopOldest(std::vector<uint8_t>& into);
    void Clear();
    size_t Count();

private:
    struct Buffer {
        uint32_t tick;
        std::vector<uint8_t> bytes;
    };
    std::mutex m_mutex;
    std::deque<Buffer> m_buffers;
};
