#pragma once
// Matrix and colour-transform arithmetic stores 0 in place of any infinite or NaN result.

#include <cmath>

namespace swf {

inline float infinite_to_zero(float value) { return std::isfinite(value) ? value : 0.0f; }

// Taken into 0..1; NaN gives 0.
inline float clamp_to_unit(float value) {
    if (!(value > 0.0f)) return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

}  // namespace swf

namespace swf {

// Truncated toward zero; NaN gives 0 and values past the 32-bit range the nearest limit.
inline int truncate_to_int(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}

}  // namespace swf
