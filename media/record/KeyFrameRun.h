#pragma once
// The frame interval over a key-frame run, the one rule the recording writers
// and recorded playback measure a stream's pace by: from one key frame to the
// next, every frame between numbered one after the other, the time between
// the two key frames over the frames of the run. A gap in the numbering drops
// the run; a run whose figure cannot be a frame's interval (time not going
// forward, or more than a second a frame) starts again at its closing key frame.
#include <cstdint>

class KeyFrameRun {
public:
    static constexpr uint64_t kLongestIntervalUs = 1000000;

    // One video frame in stream order; true once the interval is known.
    bool Add(uint32_t number, bool key, uint64_t timeUs) {
        if (m_interval != 0) return true;
        if (m_active && number != m_lastNumber + 1) m_active = false;
        m_lastNumber = number;
        if (!key) {
            if (m_active) ++m_count;
            return false;
        }
        if (m_active && timeUs > m_start) {
            const uint64_t interval = (timeUs - m_start) / m_count;
            if (interval <= kLongestIntervalUs) {
                m_interval = interval;
                return true;
            }
        }
        m_active = true;
        m_start = timeUs;
        m_count = 1;
        return false;
    }
    // The interval in microseconds, 0 until a run has given it.
    uint64_t Interval() const { return m_interval; }

private:
    bool m_active = false;
    uint32_t m_lastNumber = 0;
    uint32_t m_count = 0;
    uint64_t m_start = 0;
    uint64_t m_interval = 0;
};
