/*
 * Holds the output writer at each of its sleeps until a test grants permits or opens the gate,
 * with all state under one mutex and one condition variable. A sleeper counts itself as waiting,
 * uses up a permit, moves the time on and wakes the test. Run and WaitAtGate watch those counts
 * with a timeout, so a stuck writer makes a test fail instead of hang.
 */
#include "tests/zun/src/GatedClock.h"

#include <chrono>

namespace zuntest {

namespace {
// Far beyond what a pass takes on a slow machine; only a hung writer reaches it.
constexpr auto kPatience = std::chrono::seconds(30);
}  // namespace

double GatedClock::Now() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

void GatedClock::SleepUs(unsigned us) {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_waiting;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_open || m_permits > 0; });
    if (!m_open) --m_permits;
    // Leaving the wait and counting the pass happen under one lock, so Run cannot mistake the
    // sleep just ending for the next one.
    --m_waiting;
    ++m_passed;
    m_now += us / 1e6;
    m_changed.notify_all();
}

bool GatedClock::Run(int periods) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The target is fixed under the lock before the permits become visible. Reaching it is not
    // enough: the writer must also wait again, which shows that its work after the last sleep is
    // done.
    long target = m_passed + periods;
    m_permits += periods;
    m_changed.notify_all();
    return m_changed.wait_for(lock, kPatience, [&] { return m_open || (m_passed >= target && m_waiting > 0); });
}

bool GatedClock::WaitAtGate() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] { return m_open || m_waiting > 0; });
}

void GatedClock::Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
}

}  // namespace zuntest
