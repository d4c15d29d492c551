#pragma once
// The player's clocks. Time values are seconds since the epoch, of which the low 32 bits
// are used; the millisecond tick wraps to 0 every 65,536 seconds (18 h 12 min 16 s), so
// code that subtracts two ticks must go through elapsedTicks.

#include <cstdint>

namespace swf {
namespace timer {

// Where the clocks read the wall-clock time; tests install their own. Null restores
// gettimeofday.
typedef void (*TimeSource)(int64_t* seconds, int32_t* microseconds);
void setTimeSource(TimeSource source);

// Seconds since the epoch.
int64_t getSysTime();
// (seconds mod 65,536) * 1000 + microseconds / 1000: 0 to 65,535,999.
int64_t getMilliseconds();
// The player's tick: frame timing, collection pacing, getTimer and the caret.
int64_t getTicks();
// Milliseconds from one tick reading to a later one; 0 when the clock went backwards or
// wrapped in between.
int64_t elapsedTicks(int64_t earlier, int64_t later);
// The same for script clocks that keep counting: a later reading below the earlier one
// is taken as one wrap later.
int64_t ticksSinceAcrossWrap(int64_t earlier, int64_t later);

// Calendar fields of a time value in the local time zone.
int getSeconds(int64_t time);
int getMinutes(int64_t time);
int getHours(int64_t time);
int getDate(int64_t time);   // day of the month, 1-31
int getDay(int64_t time);    // day of the week, 0 = Sunday
int getMonth(int64_t time);  // 0-11
int getYear(int64_t time);   // years since 1900
int getFullYear(int64_t time);
// Time values carry whole seconds.
int getMilli(int64_t time);
// The time value in milliseconds.
int64_t getTime(int64_t time);

}  // namespace timer
}  // namespace swf
