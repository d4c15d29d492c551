/*
 * Provides the event object for timer ticks: the class allocates it through newOp, and init passes
 * the script's arguments to construct together with this type's id.
 */
#include "swf/lib/ASTimerEvent.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ClassConstants.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

ASTimerEvent::ASTimerEvent(Player* player) : ASEvent(player, "") {}

ASTimerEvent::~ASTimerEvent() = default;

bool ASTimerEvent::is(int typeId) const { return typeId == AS_TIMER_EVENT || ASEvent::is(typeId); }

ASObject* ASTimerEvent::newOp(Player* player) { return new ASTimerEvent(player); }

void ASTimerEvent::init(const FunctionCall& call) { construct(call, AS_TIMER_EVENT); }

ASClass* ASTimerEvent::createClass(Player* player) {
    ASClass* cls = new ASClass(player, String("TimerEvent"), &newOp, nativeFunctionValue(player, &init));
    // Both texts must match the names that ASTimer::fireEvents uses, or listeners added through
    // these constants would not hear the ticks.
    textConstant(cls, "TIMER", "timer");
    textConstant(cls, "TIMER_COMPLETE", "timerComplete");
    return cls;
}

}  // namespace swf
