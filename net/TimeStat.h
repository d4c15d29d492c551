#pragma once
// The multi-block downloader's millisecond clock and the stopwatch of one time-out.
//
// getMilliseconds() is a 32-bit count of milliseconds that wraps; only differences of two
// readings mean anything. It runs on the monotonic clock, so setting the time of day
// neither fires nor holds back a time-out.

#include <cstdint>

int32_t getMilliseconds();

class TimeStat {
public:
    explicit TimeStat(float seconds = 5.0f) : m_seconds(seconds) {}

    // Enabled, started now.
    void start() { start(static_cast<uint32_t>(getMilliseconds())); }
    void start(uint32_t nowMs) {
        m_start = nowMs;
        m_enabled = true;
    }
    // Starts again from now without changing whether it runs.
    void restart() { m_start = static_cast<uint32_t>(getMilliseconds()); }
    void disable() { m_enabled = false; }

    bool enabled() const { return m_enabled; }
    float seconds() const { return m_seconds; }
    void setSeconds(float seconds) { m_seconds = seconds; }
    uint32_t startMs() const { return m_start; }

    // Whether more than the time-out has passed since the start. Throws Poco::Exception
    // while disabled: callers check enabled() first.
    bool checkTimeout(uint32_t nowMs) const;
    bool checkTimeout() const { return checkTimeout(static_cast<uint32_t>(getMilliseconds())); }

private:
    uint32_t m_start = 0;
    bool m_enabled = false;
    float m_seconds;
};
