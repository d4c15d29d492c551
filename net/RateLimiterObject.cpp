/*
 * Counts usage in the limiter even when uncapped; a capped allowance stops at 0 because -1 would
 * mean unlimited.
 */
#include "net/RateLimiterObject.h"

#include "net/RateLimiter.h"

void RateLimiterObject::UpdateUsage(int direction, int64_t bytes) {
    RateLimiter::getSingleton().UpdateUsage(direction, bytes);
    if (m_allowance[direction] == kUnlimited) return;
    m_allowance[direction] = m_allowance[direction] > bytes ? m_allowance[direction] - bytes : 0;
}
