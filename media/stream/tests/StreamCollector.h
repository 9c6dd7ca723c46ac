/*
 * Gathers what a stream's callbacks deliver and lets a test thread wait for it. The static
 * functions find their collector through the user pointer, which must therefore be a
 * StreamCollector that lives as long as callbacks can come. Each appends under one mutex and wakes
 * the waiters. A test blocks in a Wait call until its condition holds or the time-out passes, then
 * reads copies through the getters.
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
    // `frame` must start with a ZFrameHeader followed directly by payloadLength bytes. Both are
    // copied before the lock is taken, so nothing stored points into the caller's memory after the
    // callback returns.
    static void OnFrame(ZStreamHandle, const void* frame, uint32_t length, void* user) {
        auto* self = static_cast<StreamCollector*>(user);
        CollectedFrame f;
        memcpy(&f.header, frame, sizeof f.header);
        const auto* bytes = static_cast<const uint8_t*>(frame) + sizeof(ZFrameHeader);
        f.payload.assign(bytes, bytes + f.header.payloadLength);
        f.length = length;
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_frames.push_back(std::move(f));
        self->m_changed.notify_all();
    }
    static void OnEvent(ZStreamHandle, int32_t event, const char* text, void* user) {
        auto* self = static_cast<StreamCollector*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // A negative code turns into its unsigned form: -61439 is stored as 0xFFFF1001.
        self->m_events.push_back(static_cast<uint32_t>(event));
        // std::string can't be built from null; pushing an empty text instead keeps m_eventTexts
        // index-aligned with m_events.
        self->m_eventTexts.push_back(text ? text : "");
        self->m_changed.notify_all();
    }
    static void OnControl(ZStreamHandle, int32_t command, int32_t result, void*, void* user) {
        auto* self = static_cast<StreamCollector*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_controls.push_back({command, result});
        self->m_changed.notify_all();
    }

    // Waits until `count` frames of `codec` (0: any) have arrived; false on time-out.
    bool WaitFrames(size_t count, uint32_t codec = 0, int timeoutMs = 5000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return CountLocked(codec) >= count; });
    }
    // Searches every event recorded so far, so one that came before the call satisfies it at once.
    bool WaitEvent(uint32_t event, int timeoutMs = 5000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (uint32_t e : m_events)
                if (e == event) return true;
            return false;
        });
    }
    bool WaitControls(size_t count, int timeoutMs = 5000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_controls.size() >= count; });
    }
    size_t Count(uint32_t codec = 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return CountLocked(codec);
    }
    std::vector<CollectedFrame> Frames(uint32_t codec = 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<CollectedFrame> out;
        for (const auto& f : m_frames)
            if (codec == 0 || f.header.codec == codec) out.push_back(f);
        return out;
    }
    std::vector<uint32_t> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<std::string> EventTexts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_eventTexts;
    }
    std::vector<ControlAnswer> Controls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_controls;
    }
    // Drops frames only; events, their texts and control answers stay and still satisfy later
    // waits.
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.clear();
    }

private:
    // The caller holds m_mutex. It isn't recursive, so the WaitFrames predicate, which runs
    // locked, can't use Count instead.
    size_t CountLocked(uint32_t codec) const {
        size_t n = 0;
        for (const auto& f : m_frames)
            if (codec == 0 || f.header.codec == codec) ++n;
        return n;
    }

    std::mutex m_mutex;
    // Shared by all three kinds of wait, hence notify_all: notify_one could wake just a waiter
    // whose own condition still fails.
    std::condition_variable m_changed;
    std::vector<CollectedFrame> m_frames;
    std::vector<uint32_t> m_events;
    std::vector<std::string> m_eventTexts;
    std::vector<ControlAnswer> m_controls;
};
