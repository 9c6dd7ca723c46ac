#include "playwnd/session/FramePacer.h"

namespace {

constexpr uint32_t kLongestFrameGapMs = 500;

uint32_t FrameTimeMs(const ZFrameHeader& frame) { return frame.seconds * 1000u + frame.microseconds / 1000u; }

}  // namespace

double PacingFactor(size_t waiting) {
    if (waiting < 3) return 1.2;
    if (waiting <= 7) return 1.0;
    return 1.0 - static_cast<double>(waiting - 7) * 0.01;
}

uint32_t CFramePacer::WaitBefore(const ZFrameHeader& frame, size_t waiting, uint32_t nowMs) {
    m_factor = PacingFactor(waiting);
    uint32_t delta = 0;
    if (frame.frameNumber == m_lastFrameNumber + 1) {
        // Unsigned on purpose: a time stamp that went backwards becomes a huge gap and so the longest one.
        delta = FrameTimeMs(frame) - m_lastFrameMs;
        if (delta > kLongestFrameGapMs) delta = kLongestFrameGapMs;
    }
    auto wait = static_cast<uint32_t>(static_cast<double>(delta) * m_factor + 1e-9);
    uint32_t elapsed = nowMs - m_lastInputMs;
    return wait > elapsed ? wait - elapsed : 0;
}

void CFramePacer::Handed(const ZFrameHeader& frame, uint32_t nowMs) {
    m_lastInputMs = nowMs;
    m_lastFrameMs = FrameTimeMs(frame);
    m_lastFrameNumber = frame.frameNumber;
}
