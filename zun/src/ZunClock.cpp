/*
 * Implements the engine's default clock on the system's wall time and usleep.
 */
#include "zun/src/ZunClock.h"

#include <sys/time.h>
#include <unistd.h>

namespace zun {

namespace {

class SystemClock : public ZunClock {
public:
    double Now() override {
        timeval now;
        gettimeofday(&now, nullptr);
        // The wall clock can be set back, so a later reading may be smaller.
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1e6;
    }
    void SleepMs(int ms) override { usleep(static_cast<useconds_t>(ms) * 1000); }
    void SleepUs(unsigned us) override { usleep(static_cast<useconds_t>(us)); }
};

}  // namespace

ZunClock& ZunClock::System() {
    static SystemClock clock;
    return clock;
}

}  // namespace zun
