#pragma once
// Matrix and colour-transform arithmetic stores 0 in place of any infinite or NaN result.

#include <cmath>

namespace swf {

inline float infinite_to_zero(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace swf
