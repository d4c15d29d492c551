#pragma once
// The NaN that number parsing gives for text that is not a number: quiet, sign bit set.

#include <cstdint>
#include <cstring>

namespace swf {

inline double getNAN() {
    const uint64_t bits = 0xFFF8000000000000ull;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace swf
