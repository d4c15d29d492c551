// The formulas are the usual biquad designs (high shelf, constant-peak band-pass and
// peaking equaliser) in terms of w0 = 2 pi f / rate.

#include "zun/src/ZunFilter.h"

#include <cmath>

namespace zun {

namespace {

constexpr double kPi = 3.14159265358979323846;
// 10 ^ (-16 / 40): the shelf's amplitude term for -16 dB.
constexpr double kShelfA = 0.3981072;

double Clamp(double value, double lo, double hi) { return value < lo ? lo : value > hi ? hi : value; }

// The band's alpha from its width in octaves.
double BandAlpha(double w0, double octaves) {
    // The sine is a divisor, so w0 must lie strictly between 0 and pi; the callers' frequency
    // limits see to that.
    double sine = std::sin(w0);
    return sine * std::sinh(std::log(2.0) / 2.0 * octaves * w0 / sine);
}

}  // namespace

// Only b0 is non-zero, so the output equals the input.
void ZunFilter::setPassThrough() { set(1.0, 0.0, 0.0, 1.0, 0.0, 0.0); }

// Divides by a0 so that it need not be stored, and flips the feedback signs: a0 = 2 and a1 = -1
// give m_a1 = 0.5. The filter loop must therefore add the feedback terms.
void ZunFilter::set(double b0, double b1, double b2, double a0, double a1, double a2) {
    m_b0 = static_cast<float>(b0 / a0);
    m_b1 = static_cast<float>(b1 / a0);
    m_b2 = static_cast<float>(b2 / a0);
    m_a1 = static_cast<float>(-a1 / a0);
    m_a2 = static_cast<float>(-a2 / a0);
}

void ZunFilter::setDistanceShelf(float distance, float sampleRate) {
    double cutoff = 6000.0;
    if (distance >= 0.1f) {
        double t = (distance - 0.1) / 0.9;
        // Rises quickly, then flattens: distance 0.55 gives t = 0.5, u = 0.75 and a cutoff of
        // 20250 Hz.
        double u = 2.0 * t - t * t;
        cutoff = (1.0 - u) * 6000.0 + u * 25000.0;
    }
    // Near half the sample rate the shelf is dropped. At 48000 the limit is 23520, so distance 1
    // with its 25000 Hz passes through. The negated test also catches NaN.
    if (!(cutoff < 0.49 * sampleRate)) {
        setPassThrough();
        return;
    }
    double A = kShelfA;
    double w0 = 2.0 * kPi * cutoff / sampleRate;
    double c = std::cos(w0);
    // Slope 1: alpha = sin(w0) / 2 * sqrt(2).
    double twoRootAAlpha = 2.0 * std::sqrt(A) * std::sin(w0) / 2.0 * std::sqrt(2.0);
    set(A * ((A + 1) + (A - 1) * c + twoRootAAlpha), -2 * A * ((A - 1) + (A + 1) * c),
        A * ((A + 1) + (A - 1) * c - twoRootAAlpha), (A + 1) - (A - 1) * c + twoRootAAlpha,
        2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - twoRootAAlpha);
}

void ZunFilter::setDistanceBandpass(float bandwidth, float frequency, float sampleRate) {
    double octaves = Clamp(bandwidth, 0.01, 30.0);
    if (!(frequency < 0.48 * sampleRate)) {
        setPassThrough();
        return;
    }
    // The floor of 0.1 Hz keeps w0 above zero for BandAlpha.
    double w0 = 2.0 * kPi * (frequency > 0.1f ? frequency : 0.1) / sampleRate;
    double alpha = BandAlpha(w0, octaves);
    set(alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * std::cos(w0), 1.0 - alpha);
}

void ZunFilter::setNotch(float frequency, float gainDb, float bandwidth, float sampleRate) {
    if (gainDb > 0.0f || !(frequency < 0.48 * sampleRate)) {
        setPassThrough();
        return;
    }
    // A is the square root of the centre gain: -40 dB gives 0.1. The -160 dB floor keeps alpha / A
    // finite.
    double A = std::pow(10.0, (gainDb > -160.0f ? gainDb : -160.0) / 40.0);
    double octaves = Clamp(bandwidth, 0.0001, 30.0);
    double w0 = 2.0 * kPi * (frequency > 0.1f ? frequency : 0.1) / sampleRate;
    double alpha = BandAlpha(w0, octaves);
    double c = std::cos(w0);
    set(1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A);
}

}  // namespace zun
