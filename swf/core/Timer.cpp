/*
 * Reads the wall clock through one function, which prefers an installed source over gettimeofday,
 * and derives both the seconds and the wrapping millisecond tick from it. The calendar getters do
 * not read the clock: each converts the time value it is given to local time and picks one field.
 */
#include "swf/core/Timer.h"

#include <ctime>
#include <sys/time.h>

namespace swf {
namespace timer {

namespace {

TimeSource g_source = nullptr;

// The tick counts milliseconds modulo 65,536 seconds.
constexpr int64_t kTickPeriod = 65536000;

void readClock(int64_t* seconds, int32_t* microseconds) {
    if (g_source) {
        g_source(seconds, microseconds);
        return;
    }
    timeval now;
    gettimeofday(&now, nullptr);
    *seconds = now.tv_sec;
    *microseconds = static_cast<int32_t>(now.tv_usec);
}

std::tm localFields(int64_t time) {
    // Keeps the low 32 bits and reads them as signed, so 4294967295 becomes -1, one second before
    // the epoch.
    const time_t t = static_cast<int32_t>(static_cast<uint32_t>(time));
    // Zeroed first, so the fields are defined even if localtime_r fails.
    std::tm fields = {};
    localtime_r(&t, &fields);
    return fields;
}

}  // namespace

void setTimeSource(TimeSource source) { g_source = source; }

int64_t getSysTime() {
    int64_t seconds;
    int32_t microseconds;
    readClock(&seconds, &microseconds);
    return seconds;
}

int64_t getMilliseconds() {
    int64_t seconds;
    int32_t microseconds;
    readClock(&seconds, &microseconds);
    // The second modulo keeps the result non-negative for times before the epoch: -1 gives 65535.
    // For 65,537 s and 250,000 microseconds the tick is 1 * 1000 + 250 = 1250.
    const int64_t wrapped = ((seconds % 65536) + 65536) % 65536;
    return wrapped * 1000 + microseconds / 1000;
}

int64_t getTicks() { return getMilliseconds(); }

int64_t elapsedTicks(int64_t earlier, int64_t later) { return later > earlier ? later - earlier : 0; }

int64_t ticksSinceAcrossWrap(int64_t earlier, int64_t later) {
    // From 65,535,000 to 500 gives 500 + 65,536,000 - 65,535,000 = 1500 ms. Only one wrap can be
    // recognised; longer gaps lose whole periods.
    return later >= earlier ? later - earlier : later + kTickPeriod - earlier;
}

int getSeconds(int64_t time) { return localFields(time).tm_sec; }
int getMinutes(int64_t time) { return localFields(time).tm_min; }
int getHours(int64_t time) { return localFields(time).tm_hour; }
int getDate(int64_t time) { return localFields(time).tm_mday; }
int getDay(int64_t time) { return localFields(time).tm_wday; }
int getMonth(int64_t time) { return localFields(time).tm_mon; }
int getYear(int64_t time) { return localFields(time).tm_year; }
int getFullYear(int64_t time) { return localFields(time).tm_year + 1900; }
int getMilli(int64_t) { return 0; }
int64_t getTime(int64_t time) { return time * 1000; }

}  // namespace timer
}  // namespace swf
