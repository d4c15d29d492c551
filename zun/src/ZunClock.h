#pragma once
// Time and sleeping as the engine thread sees them; tests install their own clock to
// check the thread's pacing.

namespace zun {

class ZunClock {
public:
    virtual ~ZunClock() = default;
    // Wall-clock seconds.
    virtual double Now() = 0;
    virtual void SleepMs(int ms) = 0;

    // gettimeofday and usleep.
    static ZunClock& System();
};

}  // namespace zun
