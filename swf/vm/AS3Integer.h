#pragma once
// The integer conversions of the ActionScript 3 instructions: NaN and the infinities give
// 0, every other number is truncated toward zero and reduced modulo 2^32 into the signed
// or the unsigned 32-bit range. Shift counts use their low five bits. The ActionScript 2
// actions saturate instead and have conversions of their own; these are not shared.

#include <cmath>
#include <cstdint>

namespace swf {
namespace as3 {

inline uint32_t toUint32(double x) {
    if (!std::isfinite(x)) return 0;
    const double truncated = std::trunc(x);
    // Exact for every double: fmod is computed without rounding.
    double reduced = std::fmod(truncated, 4294967296.0);
    if (reduced < 0) reduced += 4294967296.0;
    return static_cast<uint32_t>(reduced);
}

inline int32_t toInt32(double x) { return static_cast<int32_t>(toUint32(x)); }

inline int shiftCount(double x) { return static_cast<int>(toUint32(x) & 31u); }

inline int32_t shiftLeft(int32_t value, int count) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) << (count & 31));
}

// Arithmetic: the sign bit fills the top.
inline int32_t shiftRight(int32_t value, int count) {
    const int bits = count & 31;
    return value >= 0 ? value >> bits : ~(~value >> bits);
}

}  // namespace as3
}  // namespace swf
