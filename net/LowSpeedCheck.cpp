/*
 * Judges one period at a time: bytes counted since start are compared with the floor once the
 * period has passed.
 */
#include "net/LowSpeedCheck.h"

void LowSpeedCheck::start(uint32_t nowMs) {
    m_enabled = true;
    m_periodStart = nowMs;
    m_periodBytes = 0;
}

bool LowSpeedCheck::tooSlow(uint32_t nowMs) {
    if (!m_enabled || m_floorBytes == 0 || !(m_periodSeconds > 0)) return false;
    // Unsigned difference: the millisecond clock wraps.
    if (static_cast<float>(nowMs - m_periodStart) < m_periodSeconds * 1000.0f) return false;
    // The period is not restarted, so later calls repeat the verdict.
    if (m_periodBytes < m_floorBytes) return true;
    start(nowMs);
    return false;
}
