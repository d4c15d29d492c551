#pragma once
// Time and sleeping as the engine's threads see them; tests install their own clock to
// check the pacing of the update thread and of the output writer.

namespace zun {

class ZunClock {
public:
    virtual ~ZunClock() = default;
    // Wall-clock seconds.
    virtual double Now() = 0;
    virtual void SleepMs(int ms) = 0;
    // Microsecond sleeps (the output writer paces itself by periods of about 20 ms); a
    // clock that only knows milliseconds rounds down.
    virtual void SleepUs(unsigned us) { SleepMs(static_cast<int>(us / 1000)); }

    // gettimeofday and usleep.
    static ZunClock& System();
};

}  // namespace zun
