#pragma once
// Group masks: bit n stands for group n, so a mask names any of the groups 0 to 31.

#include <cstdint>

namespace zun {

// Whether the mask names the group; a group outside 0 to 31 is in no mask.
inline bool IsGroupInMask(int32_t group, uint32_t mask) {
    if (group < 0 || group >= 32) return false;
    return (mask & (1u << group)) != 0;
}

}  // namespace zun
