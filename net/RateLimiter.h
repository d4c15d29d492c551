#pragma once
// Shares a byte budget per direction (0 receive, 1 send) among the connections of the
// multi-block downloader. Each connection owns a RateLimiterObject: it moves at most its
// allowance, reports what it moved and waits when the allowance is used up. A tick every
// 250 ms measures the last period and refills the allowances: a quarter of the per-second
// limit shared among the objects, capped at 20 ticks' worth each, the surplus handed on to
// the objects that can still take it. A limit of 0 (the default) means no cap: every
// allowance reads -1.
//
// One instance per process; whoever creates a downloader creates it first and destroys it
// after. The object list, waiting lists, debts, allowances and the tick's figures are
// under the recursive mutex; usage reports (from the downloaders' reactor threads) add to
// atomic counters. The downloaders drive the tick through tickIfDue(), so that however
// many of them there are it comes every 250 ms.

#include <Poco/Mutex.h>

#include <atomic>
#include <cstdint>
#include <list>

#include "Classes/Singleton.h"
#include "net/RateLimiterObject.h"

class RateLimiter : public Singleton<RateLimiter> {
public:
    enum rate_direction { kReceive = 0, kSend = 1 };

    static constexpr size_t kHistoryLength = 20;
    static constexpr int64_t kTicksPerSecond = 4;
    static constexpr uint32_t kTickMs = 250;

    RateLimiter();
    ~RateLimiter();

    static int64_t GetBucketSize() { return 20; }

    void AddObject(RateLimiterObject* object);
    void RemoveObject(RateLimiterObject* object);
    void UpdateUsage(int direction, int64_t bytes);
    void OnTimer();
    // OnTimer() when 250 ms have passed since the last tick made here.
    void tickIfDue();
    void WakeupWaitingObjects();
    // The lock OnRateAvailable is called under. An object that stops its work when it
    // waits holds it around Wait and the stop, so that no tick wakes it in between.
    Poco::Mutex& mutex() const { return m_mutex; }

    // Bytes per second; 0 or less: no cap. Takes effect at the next tick.
    void setLimit(int direction, int64_t bytesPerSecond);
    int64_t getLimit(int direction) const;

    // What the ticks measured (bytes per second), and the state tests look at.
    int64_t getCurrentRate(int direction) const;
    int64_t getAverageRate(int direction) const;
    int64_t getTotalUsage(int direction) const { return m_totalUsage[direction].load(); }
    std::list<int64_t> getRateHistory(int direction) const;
    int64_t getDebt(int direction) const;
    size_t countObjects() const;
    bool isActive() const;

private:
    void refill(int direction);

    std::list<RateLimiterObject*> m_objects;
    std::list<RateLimiterObject*> m_waiting[2];
    int64_t m_limit[2] = {0, 0};
    int64_t m_debt[2] = {0, 0};
    std::atomic<int64_t> m_totalUsage[2] = {{0}, {0}};
    std::atomic<int64_t> m_periodUsage[2] = {{0}, {0}};
    int64_t m_currentRate[2] = {0, 0};
    std::list<int64_t> m_rateHistory[2];
    int64_t m_averageRate[2] = {0, 0};
    bool m_active = false;
    uint32_t m_lastTick;
    mutable Poco::Mutex m_mutex;
};
