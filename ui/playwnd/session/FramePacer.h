#pragma once
// Pacing of the maker's live frames in the delayed play mode: each video frame
// waits for the time-stamp distance to its predecessor, stretched by 20 % when
// fewer than 3 frames wait and shortened by 1 % per frame above 7, so the queue
// drains or fills gently instead of stalling.
#include <cstddef>
#include <cstdint>

#include "stream/ZFrameHeader.h"

// The factor for a queue that held `waiting` frames before the removal.
double PacingFactor(size_t waiting);

class CFramePacer {
public:
    explicit CFramePacer(uint32_t startTickMs) : m_lastInputMs(startTickMs) {}

    // How long to wait before handing the video frame over, at `nowMs`, with
    // `waiting` frames queued before it was taken (which sets the factor).
    uint32_t WaitBefore(const ZFrameHeader& frame, size_t waiting, uint32_t nowMs);
    // Notes the frame as handed over at `nowMs`.
    void Handed(const ZFrameHeader& frame, uint32_t nowMs);

private:
    uint32_t m_lastFrameMs = 0;
    uint32_t m_lastFrameNumber = static_cast<uint32_t>(-16);
    double m_factor = 1.0;
    uint32_t m_lastInputMs;
};
