#pragma once
// The frames a stream session holds between the stream object's delivery
// thread and its worker. Each entry is one copy of a frame (ZFrameHeader and
// payload) made on arrival; the worker hands it to the decoder without
// another copy.
//
// Bound and drop rule: at most kFrameQueueLimit frames wait. When a frame
// arrives while the limit is reached, every waiting frame is dropped first
// (a stalled decoder then resumes at the newest frame instead of lagging),
// so the 51st arrival leaves exactly one frame queued.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "stream/ZFrameHeader.h"

constexpr size_t kFrameQueueLimit = 50;

using FrameBlock = std::vector<uint8_t>;

// The header of a queued frame (zeroed for a block shorter than a header).
ZFrameHeader HeaderOf(const FrameBlock& frame);

class FrameQueue {
public:
    // Copies the frame in; true when the queue was dropped to make room.
    bool Push(const void* frame, int length);
    // Takes the front frame; `waiting` gets the count before the removal.
    bool Pop(FrameBlock& frame, size_t* waiting = nullptr);
    // Runs `look` on the front frame under the queue's lock; false when empty.
    bool InspectFront(const std::function<void(const FrameBlock&)>& look);
    void DropFront();
    void Clear();
    size_t Size();

private:
    std::mutex m_mutex;
    std::deque<FrameBlock> m_frames;
};
