#pragma once
// The event of a Timer's ticks (class TimerEvent): an event with no fields of its own.
// Its class has no super class, so scripts find the members of every event on it but not
// Event's methods.

#include "swf/lib/ASEvent.h"

namespace swf {

class ASTimerEvent : public ASEvent {
public:
    explicit ASTimerEvent(Player* player);
    ~ASTimerEvent() override;

    bool is(int typeId) const override;

    // The class TimerEvent: TIMER and TIMER_COMPLETE.
    static ASClass* createClass(Player* player);
    static ASObject* newOp(Player* player);
    // Event's constructor; the event does not bubble unless argument 1 says so.
    static void init(const FunctionCall& call);
};

}  // namespace swf
