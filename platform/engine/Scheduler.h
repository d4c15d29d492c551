#pragma once
// Per-frame updates by priority and interval timers, driven by Director once per frame.
//
// Update entries: one per target, lowest priority first (INT_MIN first of all), equal
// priorities in the order they were scheduled; a second schedule of a target is ignored.
// Timers: a member callback of a target at an interval (0 = every frame); it fires at most
// once per frame, when the time gathered since its last firing reaches the interval.
// Targets are retained while scheduled. Changes made from inside a callback take effect
// safely: a removed entry is not called again, a new one runs from the next frame.

#include <climits>
#include <memory>
#include <vector>

#include "platform/engine/Ref.h"

namespace engine {

constexpr unsigned int kRepeatForever = UINT_MAX - 1;

class Scheduler : public Ref {
public:
    Scheduler();
    ~Scheduler() override;

    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    // Runs one frame: the updates, then the timers, then the script timers.
    void update(float dt) override;

    void scheduleUpdateForTarget(Ref* target, int priority, bool paused);
    void unscheduleUpdateForTarget(Ref* target);

    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused,
                  unsigned int repeat = kRepeatForever, float delay = 0);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    bool isScheduled(SEL_SCHEDULE selector, Ref* target) const;

    // Script timers: a handler reference id called through the active script engine.
    // Returns the entry id used to unschedule it.
    unsigned int scheduleScriptFunc(int handler, float interval, bool paused);
    void unscheduleScriptEntry(unsigned int entryId);

    // Stops the target's update and all its timers.
    void unscheduleAllForTarget(Ref* target);
    // Stops every update, timer and script timer.
    void unscheduleAll();

    // Pausing flags the target's current entries; entries scheduled later say for
    // themselves whether they start paused.
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    size_t updateCount() const;
    size_t timerCount() const;

private:
    struct UpdateEntry {
        Ref* target;
        int priority;
        bool paused;
        bool removed;
    };
    struct TimerEntry {
        Ref* target;
        SEL_SCHEDULE selector;
        float interval;
        float elapsed;  // < 0 until the first frame after scheduling
        float delay;
        unsigned int repeat;
        unsigned int timesExecuted;
        bool paused;
        bool removed;
    };
    struct ScriptEntry {
        unsigned int id;
        int handler;
        float interval;
        float elapsed;
        bool paused;
        bool removed;
    };

    void removeUpdate(UpdateEntry& e);
    void removeTimer(TimerEntry& e);
    void removeScript(ScriptEntry& e);
    bool fire(TimerEntry& e, float dt);
    void compact();
    void insertUpdate(std::unique_ptr<UpdateEntry> entry);

    float m_timeScale = 1.0f;
    int m_updating = 0;  // depth: a callback may run a whole frame again (the restart does)
    unsigned int m_lastScriptEntryId = 0;
    std::vector<std::unique_ptr<UpdateEntry>> m_updates;
    std::vector<std::unique_ptr<UpdateEntry>> m_pendingUpdates;  // scheduled during a frame
    std::vector<std::unique_ptr<TimerEntry>> m_timers;
    std::vector<std::unique_ptr<ScriptEntry>> m_scripts;
};

}  // namespace engine
