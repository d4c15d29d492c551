/*
 * Keeps per-frame callbacks in lists and walks them on each update() with a scaled delta.
 * Scheduling a target retains it; unscheduling only flags the entry and releases the target, and
 * compact() erases flagged entries once no frame is running. That delay keeps the indexes and
 * references in update() valid while callbacks add and remove entries. Updates scheduled during a
 * frame wait in m_pendingUpdates because their list is sorted by priority, while timers and script
 * entries are simply appended.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>

#include "platform/engine/ScriptEngine.h"

namespace engine {

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() { unscheduleAll(); }

void Scheduler::removeUpdate(UpdateEntry& e) {
    // The flag makes a second removal do nothing, so the target is released once per entry. It is
    // set before the release, which may destroy the target and run code that comes back here.
    if (e.removed) return;
    e.removed = true;
    e.target->release();
}

void Scheduler::removeTimer(TimerEntry& e) {
    if (e.removed) return;
    e.removed = true;
    e.target->release();
}

void Scheduler::removeScript(ScriptEntry& e) {
    if (e.removed) return;
    e.removed = true;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->removeScriptHandler(e.handler);
}

void Scheduler::scheduleUpdateForTarget(Ref* target, int priority, bool paused) {
    if (!target) return;
    // Flagged entries do not count, so a target unscheduled earlier in the same frame can be
    // scheduled again.
    for (auto& e : m_updates)
        if (!e->removed && e->target == target) return;
    for (auto& e : m_pendingUpdates)
        if (!e->removed && e->target == target) return;
    target->retain();
    auto entry = std::make_unique<UpdateEntry>(UpdateEntry{target, priority, paused, false});
    if (m_updating) {
        // Inserting in the middle would move the entries being iterated.
        m_pendingUpdates.push_back(std::move(entry));
        return;
    }
    insertUpdate(std::move(entry));
}

void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    // With priorities 0, 0, 5 in the list, a new 0 goes in at index 2, behind its equals and ahead
    // of the 5.
    int priority = entry->priority;
    // Stable: after every entry of the same or lower priority.
    auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                                [](int p, const std::unique_ptr<UpdateEntry>& e) { return p < e->priority; });
    m_updates.insert(pos, std::move(entry));
}

void Scheduler::unscheduleUpdateForTarget(Ref* target) {
    for (auto& e : m_updates)
        if (e->target == target) removeUpdate(*e);
    for (auto& e : m_pendingUpdates)
        if (e->target == target) removeUpdate(*e);
    compact();
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused,
                         unsigned int repeat, float delay) {
    if (!target || !selector) return;
    for (auto& e : m_timers)
        if (!e->removed && e->target == target && e->selector == selector) {
            e->interval = interval;  // rescheduling updates the interval
            return;
        }
    target->retain();
    // The -1 marks a clock that has not started. Appending during a frame may reallocate the
    // vector, but entries are held by pointer, so the reference update() is using stays valid.
    m_timers.push_back(std::make_unique<TimerEntry>(
        TimerEntry{target, selector, interval, -1.0f, delay, repeat, 0, paused, false}));
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    for (auto& e : m_timers)
        if (e->target == target && e->selector == selector) removeTimer(*e);
    compact();
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, Ref* target) const {
    for (auto& e : m_timers)
        if (!e->removed && e->target == target && e->selector == selector) return true;
    return false;
}

unsigned int Scheduler::scheduleScriptFunc(int handler, float interval, bool paused) {
    unsigned int id = ++m_lastScriptEntryId;
    m_scripts.push_back(std::make_unique<ScriptEntry>(ScriptEntry{id, handler, interval, -1.0f, paused, false}));
    return id;
}

void Scheduler::unscheduleScriptEntry(unsigned int entryId) {
    for (auto& e : m_scripts)
        if (e->id == entryId) removeScript(*e);
    compact();
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (auto& e : m_updates)
        if (e->target == target) removeUpdate(*e);
    for (auto& e : m_pendingUpdates)
        if (e->target == target) removeUpdate(*e);
    for (auto& e : m_timers)
        if (e->target == target) removeTimer(*e);
    compact();
}

void Scheduler::unscheduleAll() {
    for (auto& e : m_updates) removeUpdate(*e);
    for (auto& e : m_pendingUpdates) removeUpdate(*e);
    for (auto& e : m_timers) removeTimer(*e);
    for (auto& e : m_scripts) removeScript(*e);
    compact();
}

void Scheduler::pauseTarget(Ref* target) {
    for (auto& e : m_pendingUpdates)
        if (e->target == target) e->paused = true;
    for (auto& e : m_updates)
        if (e->target == target) e->paused = true;
    for (auto& e : m_timers)
        if (e->target == target) e->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    for (auto& e : m_pendingUpdates)
        if (e->target == target) e->paused = false;
    for (auto& e : m_updates)
        if (e->target == target) e->paused = false;
    for (auto& e : m_timers)
        if (e->target == target) e->paused = false;
}

// The first live entry found answers for the target, its update before its timers; without one the
// answer is false.
bool Scheduler::isTargetPaused(Ref* target) const {
    for (auto& e : m_updates)
        if (!e->removed && e->target == target) return e->paused;
    for (auto& e : m_timers)
        if (!e->removed && e->target == target) return e->paused;
    return false;
}

size_t Scheduler::updateCount() const {
    return std::count_if(m_updates.begin(), m_updates.end(), [](auto& e) { return !e->removed; }) +
           std::count_if(m_pendingUpdates.begin(), m_pendingUpdates.end(), [](auto& e) { return !e->removed; });
}

size_t Scheduler::timerCount() const {
    return std::count_if(m_timers.begin(), m_timers.end(), [](auto& e) { return !e->removed; });
}

// Returns true when the timer is finished and must be removed.
bool Scheduler::fire(TimerEntry& e, float dt) {
    // The first frame only starts the clock. With interval 0.5 and frames of 0.2, frames two to
    // four gather 0.2, 0.4 and 0.6, and the fourth fires.
    if (e.elapsed < 0) {
        e.elapsed = 0;
        return false;
    }
    e.elapsed += dt;
    // The first firing waits for the longer of the two: delay 2 with interval 0.5 fires after 2
    // seconds, then at intervals of 0.5.
    float due = e.timesExecuted == 0 ? std::max(e.delay, e.interval) : e.interval;
    if (e.elapsed < due) return false;
    // Time beyond the due point is dropped, not carried over, so a long frame causes one call and
    // not several.
    e.elapsed = 0;
    ++e.timesExecuted;
    (e.target->*e.selector)(dt);
    // repeat counts the calls after the first: 0 fires once, 2 fires three times.
    return e.repeat != kRepeatForever && e.timesExecuted > e.repeat;
}

void Scheduler::update(float dt) {
    dt *= m_timeScale;
    // A frame run from inside a callback must not let its own compact() erase entries that the
    // outer loops still refer to.
    ++m_updating;
    // Index loops: callbacks may append entries, which wait for the next frame.
    for (size_t i = 0; i < m_updates.size(); ++i) {
        UpdateEntry& e = *m_updates[i];
        if (e.removed || e.paused) continue;
        Ref* target = e.target;
        target->retain();  // the update may unschedule its own target
        target->update(dt);
        target->release();
    }
    // Taken after the updates have run, so a timer that an update has just scheduled is visited in
    // this frame, where it only starts its clock.
    size_t n = m_timers.size();
    for (size_t i = 0; i < n; ++i) {
        TimerEntry& e = *m_timers[i];
        if (e.removed || e.paused) continue;
        Ref* target = e.target;
        target->retain();  // the callback may unschedule its own target
        // A callback that unscheduled its own timer has already flagged the entry, and
        // removeTimer() then does nothing more.
        if (fire(e, dt)) removeTimer(e);
        target->release();
    }
    n = m_scripts.size();
    for (size_t i = 0; i < n; ++i) {
        ScriptEntry& e = *m_scripts[i];
        if (e.removed || e.paused) continue;
        if (e.elapsed < 0) {
            e.elapsed = 0;
            continue;
        }
        e.elapsed += dt;
        if (e.elapsed < e.interval) continue;
        e.elapsed = 0;
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
            engine->executeSchedule(e.handler, dt, nullptr);
    }
    // Must come before compact(), which returns at once while the depth is above 0.
    --m_updating;
    compact();
}

void Scheduler::compact() {
    if (m_updating > 0) return;
    // insertUpdate() takes the pointer and leaves null behind, so the list is cleared right after;
    // that also frees entries flagged while they waited.
    for (auto& e : m_pendingUpdates)
        if (!e->removed) insertUpdate(std::move(e));
    m_pendingUpdates.clear();
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), [](auto& e) { return e->removed; }),
                    m_updates.end());
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](auto& e) { return e->removed; }),
                   m_timers.end());
    m_scripts.erase(std::remove_if(m_scripts.begin(), m_scripts.end(), [](auto& e) { return e->removed; }),
                    m_scripts.end());
}

}  // namespace engine
