#pragma once
// Q14 fixed point, the mixer's number format for gains, volumes, pitches and resampling
// steps: 16384 is 1.0, products are taken in 64 bits and shifted right by 14.

#include <cstdint>

namespace zun {

constexpr int kQ14One = 16384;
constexpr int kQ14Shift = 14;
constexpr int kQ14FractionMask = kQ14One - 1;

// The largest gain (just under 4.0): a 16-bit sample times any gain fits 32 bits, so a
// distance model that asks for more (a source closer than its reference distance, or at
// the listener itself) is held there.
constexpr int kQ14MaxGain = 65535;

// A gain as Q14, truncated; negative and NaN give 0, large values the largest gain.
inline int GainToQ14(double gain) {
    if (!(gain > 0.0)) return 0;
    if (gain >= static_cast<double>(kQ14MaxGain) / kQ14One) return kQ14MaxGain;
    return static_cast<int>(gain * kQ14One);
}

// The product of two Q14 gains, held inside 0..kQ14MaxGain.
inline int MulQ14Gain(int a, int b) {
    int64_t product = (static_cast<int64_t>(a) * b) >> kQ14Shift;
    if (product < 0) return 0;
    if (product > kQ14MaxGain) return kQ14MaxGain;
    return static_cast<int>(product);
}

inline int16_t ClampToS16(int value) {
    if (value > 32767) return 32767;
    if (value < -32768) return -32768;
    return static_cast<int16_t>(value);
}

}  // namespace zun

namespace zun {

// A value times 16384, truncated and held inside lo..hi (NaN gives lo): pitches, steps
// and periods converted from floats.
inline int ToQ14Within(double value, int lo, int hi) {
    double scaled = value * kQ14One;
    if (!(scaled > lo)) return lo;
    if (scaled >= hi) return hi;
    return static_cast<int>(scaled);
}

}  // namespace zun
