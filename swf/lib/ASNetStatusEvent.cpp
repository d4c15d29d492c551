/*
 * Defines an event type on top of ASEvent. createClass pairs the allocator newOp with the
 * constructor init: the object starts with an empty event type, and init then hands the call to
 * construct together with this class's type id.
 */
#include "swf/lib/ASNetStatusEvent.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ClassConstants.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

ASNetStatusEvent::ASNetStatusEvent(Player* player) : ASEvent(player, "") {}

ASNetStatusEvent::~ASNetStatusEvent() = default;

// Falling back to ASEvent::is lets the event pass for its base types too.
bool ASNetStatusEvent::is(int typeId) const { return typeId == AS_NET_STATUS_EVENT || ASEvent::is(typeId); }

ASObject* ASNetStatusEvent::newOp(Player* player) { return new ASNetStatusEvent(player); }

void ASNetStatusEvent::init(const FunctionCall& call) { construct(call, AS_NET_STATUS_EVENT); }

ASClass* ASNetStatusEvent::createClass(Player* player) {
    ASClass* cls = new ASClass(player, String("NetStatusEvent"), &newOp, nativeFunctionValue(player, &init));
    textConstant(cls, "NET_STATUS", "netStatus");
    return cls;
}

}  // namespace swf
