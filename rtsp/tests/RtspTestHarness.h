/*
 * Steps an RTSP event loop by hand while a sink records each frame and asks for the next one,
 * until the source closes, so that a test can wait on the sink's counters.
 */
#pragma once
// Drives an event loop in the test's own thread until a condition holds.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "rtsp/MediaSink.h"
#include "rtsp/SimpleRtpSource.h"
#include "rtsp/TaskScheduler.h"
#include "rtsp/UsageEnvironment.h"

namespace rtsp {

struct LoopHarness {
    // Declared before env, which is built from it; members are destroyed in reverse order, so env
    // goes first.
    TaskScheduler scheduler;
    UsageEnvironment env{scheduler};

    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The condition is tested before the deadline, so a result that is already there counts
        // even with a timeout of 0.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            scheduler.SingleStep(10000);
        }
        return true;
    }
};

// A sink that counts the frames it pulls.
class CountingSink : public MediaSink {
public:
    explicit CountingSink(UsageEnvironment& env, size_t bufferSize = 200000) : MediaSink(env), m_buffer(bufferSize) {}
    // Pulling must stop here, while m_buffer and the this pointer held by the callbacks are still
    // valid.
    ~CountingSink() override { StopPlaying(); }

    int frames = 0;
    size_t bytes = 0;
    unsigned truncated = 0;
    bool closed = false;
    std::vector<uint8_t> lastFrame;

protected:
    bool ContinuePlaying() override {
        if (!m_source) return false;
        return m_source->GetNextFrame(
            m_buffer.data(), static_cast<unsigned>(m_buffer.size()),
            [this](unsigned size, unsigned truncatedBytes, timeval, unsigned) {
                ++frames;
                bytes += size;
                truncated += truncatedBytes;
                // The copy is taken before ContinuePlaying hands the same buffer out for the next
                // frame.
                lastFrame.assign(m_buffer.begin(), m_buffer.begin() + size);
                ContinuePlaying();
            },
            [this] {
                closed = true;
                OnSourceClosure();
            });
    }

private:
    std::vector<uint8_t> m_buffer;
};

}  // namespace rtsp
