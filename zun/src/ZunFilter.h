#pragma once
// Biquad coefficients for distance and band effects: feed-forward b0, b1, b2 and feedback
// -a1, -a2, all divided by a0. Each setter falls back to the pass-through filter when its
// frequency is too close to the sample rate's half.

namespace zun {

class ZunFilter {
public:
    ZunFilter() = default;

    // A high shelf (slope 1, -16 dB) whose cutoff rises from 6000 Hz at distance 0.1 to
    // 25000 Hz at 1.
    void setDistanceShelf(float distance, float sampleRate);
    // A band-pass of constant 0 dB peak, bandwidth in octaves (0.01..30).
    void setDistanceBandpass(float bandwidth, float frequency, float sampleRate);
    // A peaking cut of gainDb (not above 0; at least -160) with bandwidth in octaves.
    void setNotch(float frequency, float gainDb, float bandwidth, float sampleRate);

    void setPassThrough();

    float m_b0 = 1.0f;
    float m_b1 = 0.0f;
    float m_b2 = 0.0f;
    float m_a1 = 0.0f;  // -a1 / a0
    float m_a2 = 0.0f;  // -a2 / a0

private:
    void set(double b0, double b1, double b2, double a0, double a1, double a2);
};

}  // namespace zun
