#pragma once
// Loop and play counters of interactive music come from the file and may hold any value;
// counting one down wraps (as two's complement does) instead of overflowing.

#include <cstdint>

namespace zun {

inline int32_t CountDown(int32_t count) { return static_cast<int32_t>(static_cast<uint32_t>(count) - 1u); }

}  // namespace zun
