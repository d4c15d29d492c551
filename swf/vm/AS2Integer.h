#pragma once
// The integer conversions of the ActionScript 2 actions. They saturate: numbers beyond the
// 32-bit range give the nearest limit and NaN gives 0. Shift counts use their low 8 bits,
// so counts from 32 to 255 shift every bit out. The ActionScript 3 machine wraps modulo
// 2^32 instead and has its own conversions; these are not to be shared with it.

#include <cstdint>

namespace swf {
namespace as2 {

// Truncation toward zero to a signed 32-bit integer.
inline int32_t toInt32(double x) {
    if (x != x) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// Truncation to an unsigned 32-bit integer; negative numbers give 0.
inline uint32_t toUint32(double x) {
    if (!(x > 0)) return 0;
    if (x >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(x);
}

inline int32_t shiftLeft(int32_t value, int32_t count) {
    const unsigned bits = static_cast<unsigned>(count) & 0xFF;
    if (bits >= 32) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(value) << bits);
}

// Arithmetic: the sign bit fills the top.
inline int32_t shiftRight(int32_t value, int32_t count) {
    const unsigned bits = static_cast<unsigned>(count) & 0xFF;
    if (bits >= 32) return value < 0 ? -1 : 0;
    return value >> bits;
}

// Logical; the 32-bit result reads back as signed, so a set top bit gives a negative number.
inline int32_t shiftRightUnsigned(uint32_t value, int32_t count) {
    const unsigned bits = static_cast<unsigned>(count) & 0xFF;
    if (bits >= 32) return 0;
    return static_cast<int32_t>(value >> bits);
}

}  // namespace as2
}  // namespace swf
