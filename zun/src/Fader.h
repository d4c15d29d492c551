#pragma once
// Linear fade from start to target over duration seconds, used by every gain and pitch
// change of the engine.

namespace zun {

struct Fader {
    float m_start = 0.0f;
    float m_target = 0.0f;
    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
    bool m_done = false;

    Fader() = default;
    Fader(float start, float target, float elapsed, float duration, bool done)
        : m_start(start), m_target(target), m_elapsed(elapsed), m_duration(duration), m_done(done) {}

    // The value at the elapsed time; the target once the fade has run its course.
    float GetValue() const;
    // One pass of dt seconds: time runs on while the fade lasts, then the fade is done.
    void Advance(float dt);
};

}  // namespace zun
