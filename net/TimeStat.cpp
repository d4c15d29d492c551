/*
 * Reads the monotonic clock and compares the milliseconds elapsed with a limit in seconds.
 */
#include "net/TimeStat.h"

#include <Poco/Exception.h>

#include <chrono>

int32_t getMilliseconds() {
    using namespace std::chrono;
    int64_t ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

bool TimeStat::checkTimeout(uint32_t nowMs) const {
    if (!m_enabled) throw Poco::Exception("TimeStat::checkTimeout:这个计时器已经无效了");
    // Unsigned subtraction survives the wrap: start 4294967286 and now 20 give 30.
    return static_cast<float>(nowMs - m_start) > m_seconds * 1000.0f;
}
