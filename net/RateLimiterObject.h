#pragma once
// One connection's share of the rate limiter: per direction (0 receive, 1 send) the bytes
// it may still move (-1: no cap) and whether it ran out and wants to be woken.

#include <cstdint>

class RateLimiterObject {
public:
    static constexpr int64_t kUnlimited = -1;

    RateLimiterObject() = default;
    virtual ~RateLimiterObject() = default;
    RateLimiterObject(const RateLimiterObject&) = delete;
    RateLimiterObject& operator=(const RateLimiterObject&) = delete;

    // Called by the limiter, under its lock, when a tick woke the object.
    virtual void OnRateAvailable(int direction) { (void)direction; }

    // Reports moved bytes to the limiter and takes them off the allowance (never below 0).
    void UpdateUsage(int direction, int64_t bytes);
    void Wait(int direction) { m_waiting[direction] = true; }
    bool IsWaiting(int direction) const { return m_waiting[direction]; }

    int64_t allowance(int direction) const { return m_allowance[direction]; }
    void setAllowance(int direction, int64_t bytes) { m_allowance[direction] = bytes; }
    void clearWaiting(int direction) { m_waiting[direction] = false; }

private:
    bool m_waiting[2] = {false, false};
    int64_t m_allowance[2] = {kUnlimited, kUnlimited};
};
