#pragma once
// The speed floor of one connection of the multi-block downloader: a response that brings
// fewer than floorBytes in a period of periodSeconds is too slow. A server that trickles
// bytes restarts the read time-out with each one; this catches it. A period that reaches
// the floor is followed by the next, counted from the check that saw it end.

#include <cstdint>

class LowSpeedCheck {
public:
    static constexpr uint32_t kDefaultFloorBytes = 1024;
    static constexpr float kDefaultPeriodSeconds = 30.0f;

    LowSpeedCheck() = default;
    LowSpeedCheck(uint32_t floorBytes, float periodSeconds) : m_floorBytes(floorBytes), m_periodSeconds(periodSeconds) {}

    // 0 bytes or 0 seconds turn the floor off.
    void set(uint32_t floorBytes, float periodSeconds) {
        m_floorBytes = floorBytes;
        m_periodSeconds = periodSeconds;
    }
    uint32_t floorBytes() const { return m_floorBytes; }
    float periodSeconds() const { return m_periodSeconds; }

    // A first period from now, with nothing counted.
    void start(uint32_t nowMs);
    void disable() { m_enabled = false; }
    bool enabled() const { return m_enabled; }
    void count(uint32_t bytes) { m_periodBytes += bytes; }
    uint64_t periodBytes() const { return m_periodBytes; }

    // Whether a whole period has passed with fewer than the floor.
    bool tooSlow(uint32_t nowMs);

private:
    uint32_t m_floorBytes = kDefaultFloorBytes;
    float m_periodSeconds = kDefaultPeriodSeconds;
    bool m_enabled = false;
    uint32_t m_periodStart = 0;
    uint64_t m_periodBytes = 0;
};
