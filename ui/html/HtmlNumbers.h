#pragma once
// Markup numbers reach the layout as they were written, so sums and products of them are
// taken in 64 bits and stored back saturated to int; real numbers are converted the same
// way (what is not a finite number gives 0).

#include <climits>
#include <cmath>

inline int clampToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Truncated toward zero.
inline int truncToInt(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}
