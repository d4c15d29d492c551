#pragma once
// The event class of the 3D models (class Model3DEvent of "tovek.extensions", an Event)
// with the constant TIMELINE_END. The engine keeps one shared object of it, which nothing
// in this player dispatches.

#include "swf/lib/ASEvent.h"

namespace swf {

class ASModel3DEvent : public ASEvent {
public:
    // An event of the empty type.
    explicit ASModel3DEvent(Player* player);
    ~ASModel3DEvent() override;

    bool is(int typeId) const override;

    static ASObject* newOp(Player* player);
    static ASClass* createClass(Player* player);
    // Does nothing.
    static void init(const FunctionCall& call);
};

}  // namespace swf
