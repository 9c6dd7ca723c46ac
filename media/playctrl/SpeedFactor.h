#pragma once
// The speed rules the adapters with speed control share: a factor from 1/8 to
// 8 in powers of two, stepped by SetSpeed, set by level by SetSpeedEx, and a
// deferred change that waits for playing to start.
#include <cstdint>

class SpeedFactor {
public:
    // Factor as a power of two: -3 (1/8) .. 3 (8x).
    int32_t Exponent() const { return m_exponent; }
    // n for n times normal, -n for 1/n.
    int32_t Speed() const;
    // 1 normal; >= 2 one step faster; < 0 one step slower; 0 no change.
    void Step(int32_t step);
    // >= 5 8x; 3,4 4x; 2 2x; 1 1x; -1,-2 1/2; -3,-4 1/4; <= -5 1/8; 0 no change.
    void SetLevel(int32_t level);
    // The relative step applied to the remembered factor only, waiting for play.
    void Defer(int32_t step);
    bool Pending() const { return m_pending; }
    // Playing has started: true once when a deferred factor is to be applied now.
    bool TakePending();

private:
    int32_t m_exponent = 0;
    bool m_pending = false;
};
