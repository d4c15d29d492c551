#pragma once
// The status report of the net classes (class NetStatusEvent), which the player never
// sends: an event with no fields of its own.
// Its class has no super class, so scripts find the members of every event on it but not
// Event's methods.

#include "swf/lib/ASEvent.h"

namespace swf {

class ASNetStatusEvent : public ASEvent {
public:
    explicit ASNetStatusEvent(Player* player);
    ~ASNetStatusEvent() override;

    bool is(int typeId) const override;

    // The class NetStatusEvent: NET_STATUS.
    static ASClass* createClass(Player* player);
    static ASObject* newOp(Player* player);
    // Event's constructor; the event does not bubble unless argument 1 says so.
    static void init(const FunctionCall& call);
};

}  // namespace swf
