/*
 * Interpolates by elapsed time: 0 to 1 over 2 seconds gives 0.25 after 0.5 seconds. m_done follows
 * one Advance after time runs out.
 */
#include "zun/src/Fader.h"

namespace zun {

float Fader::GetValue() const {
    if (m_duration > m_elapsed) {
        if (m_duration <= 0.0f) return m_start;
        return m_start + m_elapsed * (m_target - m_start) / m_duration;
    }
    return m_target;
}

void Fader::Advance(float dt) {
    if (m_duration > m_elapsed) {
        m_elapsed += dt;
        return;
    }
    m_done = true;
}

}  // namespace zun
