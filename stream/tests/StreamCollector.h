/*
 * Turns asynchronous callbacks into something a test can wait for. The static callbacks receive
 * the collector as their user pointer, append under one mutex and wake the waiters. The wait
 * methods sleep until enough is recorded, and the getters return copies, so a test can inspect
 * them while more arrives. The collector must outlive the streams it is registered with.
 */
#pragma once
// Collects what kolstream hands a test: frames, events and control callbacks.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "stream/KolStream.h"
#include "stream/ZFrameHeader.h"

struct CollectedFrame {
    ZFrameHeader header;
    std::vector<uint8_t> payload;
    uint32_t length;  // as given to the callback
};

struct ControlAnswer {
    int32_t command;
    int32_t result;
};

class StreamCollector {
public:
    static void OnFrame(ZStreamHandle, const void* frame, uint32_t length, void* user) {
        auto* self = static_cast<StreamCollector*>(user);
        CollectedFrame f;
        // Copied rather than cast, so the block's alignment does not matter.
        memcpy(&f.header, frame, sizeof f.header);
        const auto* bytes = static_cast<const uint8_t*>(frame) + sizeof(ZFrameHeader);
        // Sized by the header, not by `length`, so the block must really hold that many bytes;
        // both numbers are kept for a test to compare.
        f.payload.assign(bytes, bytes + f.header.payloadLength);
        f.length = length;
        // Locked only after the copying, to hold waiters up briefly.
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->frames_.push_back(std::move(f));
        self->changed_.notify_all();
    }
    static void OnEvent(ZStreamHandle, int32_t event, const char* text, void* user) {
        auto* self = static_cast<StreamCollector*>(user);
        std::lock_guard<std::mutex> lock(self->mutex_);
        // Stored unsigned: an event of -1 is found as 4294967295.
        self->events_.push_back(static_cast<uint32_t>(event));
        // A null text becomes an empty string, which keeps eventTexts_ in step with events_.
        self->eventTexts_.push_back(text ? text : "");
        self->changed_.notify_all();
    }
    static void OnControl(ZStreamHandle, int32_t command, int32_t result, void*, void* user) {
        auto* self = static_cast<StreamCollector*>(user);
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->controls_.push_back({command, result});
        self->changed_.notify_all();
    }

    // Waits until `count` frames of `codec` (0: any) have arrived; false on time-out.
    bool WaitFrames(size_t count, uint32_t codec = 0, int timeoutMs = 5000) {
        // Counts the frames held since the last Clear, not new ones: with 3 held, waiting for 3
        // returns at once, and two more need a count of 5.
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return CountLocked(codec) >= count; });
    }
    bool WaitEvent(uint32_t event, int timeoutMs = 5000) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Recorded events stay, so waiting again for one already seen returns true at once.
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (uint32_t e : events_)
                if (e == event) return true;
            return false;
        });
    }
    bool WaitControls(size_t count, int timeoutMs = 5000) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Failed answers count as well; the test checks the results through Controls.
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return controls_.size() >= count; });
    }
    size_t Count(uint32_t codec = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        return CountLocked(codec);
    }
    std::vector<CollectedFrame> Frames(uint32_t codec = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<CollectedFrame> out;
        for (const auto& f : frames_)
            if (codec == 0 || f.header.codec == codec) out.push_back(f);
        return out;
    }
    std::vector<uint32_t> Events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::vector<std::string> EventTexts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return eventTexts_;
    }
    std::vector<ControlAnswer> Controls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return controls_;
    }
    // Drops the frames only; events, texts and control answers stay.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.clear();
    }

private:
    // The caller must hold mutex_. The wait predicate runs with it held, and calling Count there
    // would lock the non-recursive mutex twice.
    size_t CountLocked(uint32_t codec) const {
        size_t n = 0;
        for (const auto& f : frames_)
            if (codec == 0 || f.header.codec == codec) ++n;
        return n;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CollectedFrame> frames_;
    std::vector<uint32_t> events_;
    std::vector<std::string> eventTexts_;
    std::vector<ControlAnswer> controls_;
};
