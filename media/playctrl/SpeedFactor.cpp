/*
 * Keeps the speed as a clamped power-of-two exponent, so faster, slower and deferred changes all
 * work on one small integer.
 */
#include "playctrl/SpeedFactor.h"

int32_t SpeedFactor::Speed() const {
    if (m_exponent >= 0) return int32_t(1) << m_exponent;
    // Slow factors come back negative: exponent -2 gives -(1 << 2) = -4, meaning quarter speed.
    return -(int32_t(1) << -m_exponent);
}

void SpeedFactor::Step(int32_t step) {
    if (step == 1) {
        m_exponent = 0;
    } else if (step >= 2) {
        if (m_exponent < 3) ++m_exponent;
    } else if (step < 0) {
        if (m_exponent > -3) --m_exponent;
    }
}

void SpeedFactor::SetLevel(int32_t level) {
    if (level == 0) return;
    if (level >= 5)
        m_exponent = 3;
    else if (level >= 3)
        m_exponent = 2;
    else if (level == 2)
        m_exponent = 1;
    else if (level == 1)
        m_exponent = 0;
    else if (level >= -2)
        m_exponent = -1;
    else if (level >= -4)
        m_exponent = -2;
    else
        m_exponent = -3;
}

void SpeedFactor::Defer(int32_t step) {
    // The factor changes at once; only its use by the player waits.
    Step(step);
    m_pending = true;
}

bool SpeedFactor::TakePending() {
    bool pending = m_pending;
    m_pending = false;
    return pending;
}
