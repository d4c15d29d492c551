/*
 * Turns a per-second limit into allowances that the objects spend between ticks. tickIfDue decides
 * when a tick is due; OnTimer then converts the usage counters into rates, refills both directions
 * and wakes the objects that refill has queued. Joining or leaving between ticks is settled
 * through a debt, which lasts until the next refill. The mutex must be recursive, because OnTimer
 * and WakeupWaitingObjects lock it again on the same thread.
 */
#include "net/RateLimiter.h"

#include <algorithm>

#include "net/TimeStat.h"

RateLimiter::RateLimiter() : m_lastTick(static_cast<uint32_t>(getMilliseconds())) {}

RateLimiter::~RateLimiter() {
    Poco::Mutex::ScopedLock lock(m_mutex);
    m_objects.clear();
    m_waiting[0].clear();
    m_waiting[1].clear();
}

void RateLimiter::setLimit(int direction, int64_t bytesPerSecond) {
    Poco::Mutex::ScopedLock lock(m_mutex);
    m_limit[direction] = bytesPerSecond;
}

int64_t RateLimiter::getLimit(int direction) const {
    Poco::Mutex::ScopedLock lock(m_mutex);
    return m_limit[direction];
}

int64_t RateLimiter::getCurrentRate(int direction) const {
    Poco::Mutex::ScopedLock lock(m_mutex);
    return m_currentRate[direction];
}

int64_t RateLimiter::getAverageRate(int direction) const {
    Poco::Mutex::ScopedLock lock(m_mutex);
    return m_averageRate[direction];
}

std::list<int64_t> RateLimiter::getRateHistory(int direction) const {
    Poco::Mutex::ScopedLock lock(m_mutex);
    return m_rateHistory[direction];
}

int64_t RateLimiter::getDebt(int direction) const {
    Poco::Mutex::ScopedLock lock(m_mutex);
    return m_debt[direction];
}

bool RateLimiter::isActive() const {
    Poco::Mutex::ScopedLock lock(m_mutex);
    return m_active;
}

size_t RateLimiter::countObjects() const {
    Poco::Mutex::ScopedLock lock(m_mutex);
    return m_objects.size();
}

void RateLimiter::AddObject(RateLimiterObject* object) {
    Poco::Mutex::ScopedLock lock(m_mutex);
    m_objects.push_back(object);
    // The new object is already counted. With a limit of 100000 and five objects including this
    // one, a tick is worth 25000 bytes and the share is 5000.
    int64_t n = static_cast<int64_t>(m_objects.size());
    for (int d = 0; d < 2; ++d) {
        if (m_limit[d] <= 0) {
            object->setAllowance(d, RateLimiterObject::kUnlimited);
            continue;
        }
        int64_t share = (m_limit[d] / kTicksPerSecond) / n;
        // Debt is what departed objects already spent in this tick. With a share of 5000, a debt
        // of 2000 leaves the newcomer 3000 and is settled; a debt of 6000 leaves it 0 and stays
        // for the next newcomer.
        if (m_debt[d] <= 0) {
            object->setAllowance(d, share);
        } else if (share < m_debt[d]) {
            object->setAllowance(d, 0);
        } else {
            object->setAllowance(d, share - m_debt[d]);
            m_debt[d] = 0;
        }
    }
    m_active = true;
}

void RateLimiter::RemoveObject(RateLimiterObject* object) {
    Poco::Mutex::ScopedLock lock(m_mutex);
    auto it = std::find(m_objects.begin(), m_objects.end(), object);
    if (it != m_objects.end()) {
        // The share is computed before the erase, so the leaving object still counts. If the share
        // is 5000 and 1200 is left, 3800 becomes debt, which stops a replacement connection from
        // spending the same bytes again within the tick.
        int64_t n = static_cast<int64_t>(m_objects.size());
        for (int d = 0; d < 2; ++d) {
            int64_t share = (m_limit[d] / kTicksPerSecond) / n;
            if (object->allowance(d) < share) m_debt[d] += share - object->allowance(d);
        }
        m_objects.erase(it);
    }
    // The lists hold raw pointers, so an object left here would be called by a later wake-up after
    // its owner had destroyed it.
    for (auto& waiting : m_waiting) {
        auto w = std::find(waiting.begin(), waiting.end(), object);
        if (w != waiting.end()) waiting.erase(w);
    }
}

// Takes no lock, since both counters are atomic. Each tick resets the period counter; the total
// keeps growing.
void RateLimiter::UpdateUsage(int direction, int64_t bytes) {
    m_totalUsage[direction] += bytes;
    m_periodUsage[direction] += bytes;
}

void RateLimiter::tickIfDue() {
    Poco::Mutex::ScopedLock lock(m_mutex);
    uint32_t now = static_cast<uint32_t>(getMilliseconds());
    // Unsigned subtraction stays correct when the 32-bit clock wraps: from 4294967200 to 154 the
    // difference is 250, so a tick is due.
    if (now - m_lastTick < kTickMs) return;
    // Counting restarts from now, so a late call makes one tick rather than a burst of missed
    // ones.
    m_lastTick = now;
    OnTimer();
}

void RateLimiter::OnTimer() {
    Poco::Mutex::ScopedLock lock(m_mutex);
    for (int d = 0; d < 2; ++d) {
        // exchange reads and clears in one step, so bytes reported meanwhile fall into the next
        // period instead of being lost. 5000 bytes in a tick read as 20000 per second.
        m_currentRate[d] = m_periodUsage[d].exchange(0) * kTicksPerSecond;
        std::list<int64_t>& history = m_rateHistory[d];
        history.push_back(m_currentRate[d]);
        if (history.size() > kHistoryLength) history.pop_front();
        int64_t sum = 0;
        for (int64_t rate : history) sum += rate;
        m_averageRate[d] = sum / static_cast<int64_t>(history.size());
    }
    // Rates are measured even while inactive; only the refill and wake-up are skipped.
    if (!m_active) return;
    refill(kReceive);
    refill(kSend);
    WakeupWaitingObjects();
    // Checked last, so one more tick runs after the last object leaves and clears its debt.
    if (m_objects.empty()) m_active = false;
}

void RateLimiter::refill(int d) {
    m_debt[d] = 0;
    if (m_objects.empty()) return;
    if (m_limit[d] <= 0) {
        for (RateLimiterObject* object : m_objects) {
            object->setAllowance(d, RateLimiterObject::kUnlimited);
            // Waiting objects are queued here too, so that lifting the limit releases those that
            // had run out.
            if (object->IsWaiting(d)) m_waiting[d].push_back(object);
        }
        return;
    }
    int64_t quota = m_limit[d] / kTicksPerSecond;
    int64_t cap = GetBucketSize() * quota;
    int64_t share = quota / static_cast<int64_t>(m_objects.size());
    // Integer division gives 0 when objects outnumber the bytes, as with a quota of 3 and five
    // objects; 1 keeps their allowances growing.
    if (share == 0) share = 1;
    std::list<RateLimiterObject*> canTakeMore;
    int64_t surplus = 0;
    // Adds to an allowance up to the cap (the excess joins the surplus); true while the
    // object can take more.
    auto addCapped = [&](RateLimiterObject* object, int64_t bytes) {
        int64_t allowance = object->allowance(d) + bytes;
        bool full = allowance > cap;
        if (full) {
            surplus += allowance - cap;
            allowance = cap;
        }
        object->setAllowance(d, allowance);
        return !full;
    };
    for (RateLimiterObject* object : m_objects) {
        // The -1 is a marker, not an amount, so an object coming from the uncapped state starts
        // with a plain share.
        if (object->allowance(d) == RateLimiterObject::kUnlimited) {
            object->setAllowance(d, share);
            canTakeMore.push_back(object);
            continue;
        }
        if (addCapped(object, share)) canTakeMore.push_back(object);
        if (object->IsWaiting(d)) m_waiting[d].push_back(object);
    }
    // With a quota of 1000 and two objects, the share is 500 and the cap 20000. One holding 19800
    // is cut to 20000 and yields 300, which lifts the other from 500 to 800. Only objects that
    // reach the cap add to the surplus again, and they leave the list, so the loop ends.
    while (surplus != 0 && !canTakeMore.empty()) {
        int64_t extra = surplus / static_cast<int64_t>(canTakeMore.size());
        if (extra == 0) break;  // the rest of the surplus is dropped
        surplus = 0;
        std::list<RateLimiterObject*> takers;
        takers.swap(canTakeMore);
        for (RateLimiterObject* object : takers)
            if (addCapped(object, extra)) canTakeMore.push_back(object);
    }
}

void RateLimiter::WakeupWaitingObjects() {
    Poco::Mutex::ScopedLock lock(m_mutex);
    for (int d = 0; d < 2; ++d) {
        while (!m_waiting[d].empty()) {
            RateLimiterObject* object = m_waiting[d].front();
            // Popped before the callback, which may remove objects and so change this list.
            m_waiting[d].pop_front();
            if (!object->IsWaiting(d)) continue;
            // Cleared before the callback so that a new Wait made inside it survives and is queued
            // by the next refill.
            object->clearWaiting(d);
            object->OnRateAvailable(d);
        }
    }
}
