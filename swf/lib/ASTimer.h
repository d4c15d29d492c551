#pragma once
// Timers of both script machines, advanced by the root at the start of every root advance
// (they sit in its listener list).
//
// - The event form is the ActionScript 3 class Timer (flash.utils), an EventDispatcher:
//   while running, every `delay` it dispatches "timer" and counts the tick; after
//   `repeatCount` ticks (when above 0) it dispatches "timerComplete" and leaves the list,
//   still reading as running. A timer that nothing but the player's heap holds and that
//   has no listener for either event leaves the list at a collection and is freed.
// - The interval form is ActionScript 2's setInterval: it calls a function with the
//   arguments given after the interval at every tick, until clearInterval or until the
//   clip it was set on leaves the display list.
//
// A tick comes at most once per root advance: the time left over is dropped, so the
// period is rounded up to whole advances.

#include "swf/core/ASEventDispatcher.h"

namespace swf {

class ASTimer : public ASEventDispatcher {
public:
    // The event form, stopped; a negative, non-finite or missing delay is 0.
    ASTimer(Player* player, double delayMilliseconds, int repeatCount);
    // The interval form, running: calls the function on the this value with the call's
    // arguments from firstExtra on.
    ASTimer(const ASValue& thisValue, const ASValue& function, double intervalMilliseconds, const FunctionCall& call,
            int firstExtra);
    ~ASTimer() override;

    bool is(int typeId) const override;
    // delay (whole milliseconds), repeatCount, currentCount and running, without regard
    // to case; other names are ordinary members.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    // delay and repeatCount; currentCount and running are not taken (they become ordinary
    // members that reads never reach).
    bool setMemberByName(const StringI& name, const ASValue& value) override;
    // Objects older than the epoch in the this value, function and arguments become 0.
    void clearRefs(int epoch) override;
    void thisAlive() override;
    void advance(float deltaSeconds) override;

    // Leaves the root's listener list: the timer no longer advances, not even in a pass of
    // the list that is under way (which walks a copy of it).
    void clear();

    bool isRunning() const { return m_running; }
    int getCurrentCount() const { return m_currentCount; }

    // The class Timer, an EventDispatcher, with start, stop and reset.
    static ASClass* createClass(Player* player);
    static ASObject* newOp(Player* player);
    // new Timer(delay, repeatCount = 0).
    static void init(const FunctionCall& call);
    static void start(const FunctionCall& call);
    static void stop(const FunctionCall& call);
    // Counts and elapsed time to 0, stopped, and back into the listener list.
    static void reset(const FunctionCall& call);

private:
    void joinRoot();
    // The clip the interval was set on left the display list.
    bool hasOwnerLeft() const;
    void fireEvents();
    void callFunction();

    bool m_running = false;
    // Cleared and not joined again since.
    bool m_cleared = false;
    float m_delay = 0;
    int m_repeatCount = 0;
    int m_currentCount = 0;
    ASValue m_thisValue;
    ASValue m_function;
    float m_elapsed = 0;
    array<ASValue> m_arguments;
};

}  // namespace swf
