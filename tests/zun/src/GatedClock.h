#pragma once
// A clock for the output driver's writer that lets it mix only when a test says so. Time
// moves only when the writer sleeps, and every sleep waits at the gate: Run(n) lets the
// writer through n sleeps (n more periods mixed) and returns once it waits again. Open()
// lifts the gate for good (before the driver shuts down).

#include <condition_variable>
#include <mutex>

#include "zun/src/ZunClock.h"

namespace zuntest {

class GatedClock : public zun::ZunClock {
public:
    double Now() override;
    void SleepMs(int ms) override { SleepUs(static_cast<unsigned>(ms) * 1000); }
    void SleepUs(unsigned us) override;

    // Lets the writer mix periods more periods; false when it did not get back to the
    // gate in time.
    bool Run(int periods);
    // Waits until the writer stands at the gate.
    bool WaitAtGate();
    void Open();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    double m_now = 1000.0;
    long m_permits = 0;
    long m_passed = 0;
    int m_waiting = 0;
    bool m_open = false;
};

}  // namespace zuntest
