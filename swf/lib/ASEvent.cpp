/*
 * Carries the state of one event dispatch and lets a single event object be reused while it is
 * still being dispatched. Native code resets the event, sets its phase and targets, and counts
 * running dispatches; script code reads the same fields through standard members and ends the
 * journey with the stop methods. A nested dispatch relies on order: the state is saved before
 * reset() overwrites it and restored after the inner dispatch has returned.
 */
#include "swf/lib/ASEvent.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ClassConstants.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

namespace {

// Script can call the native methods on any this object, so the type is checked before the cast; a
// null result makes the callers do nothing.
ASEvent* thisEvent(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_EVENT)) return nullptr;
    return static_cast<ASEvent*>(call.thisPtr);
}

}  // namespace

ASEvent::ASEvent(Player* player, const char* type) : ASObject(player), m_type(type ? type : "") {}

ASEvent::~ASEvent() = default;

bool ASEvent::is(int typeId) const { return typeId == AS_EVENT || ASObject::is(typeId); }

bool ASEvent::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_TYPE:
            result->setString(m_type);
            return true;
        case M_TARGET:
            result->setObject(getTarget());
            return true;
        case M_CURRENT_TARGET:
            result->setObject(getCurrentTarget());
            return true;
        case M_EVENT_PHASE:
            // Phases are stored from 0 but scripts count from 1: TARGET is stored as 1 and reads
            // as 2, equal to EventPhase.AT_TARGET.
            result->setDouble(m_phase + 1);
            return true;
        default:
            return ASObject::getStandardMember(member, result);
    }
}

void ASEvent::reset(const String& type) {
    m_type = type;
    m_propagate = false;
    m_stopImmediately = false;
    m_phase = ASEventPhase::TARGET;
    m_target = nullptr;
    m_currentTarget = nullptr;
}

void ASEvent::saveStateForNestedDispatch() {
    // With no dispatch running there is no outer state to protect, so nothing is pushed and the
    // saved count stays the same.
    if (m_dispatchDepth <= 0) return;
    State state;
    state.m_type = m_type;
    state.m_propagate = m_propagate;
    state.m_stopImmediately = m_stopImmediately;
    state.m_phase = m_phase;
    state.m_target = m_target.get_ptr();
    state.m_currentTarget = m_currentTarget.get_ptr();
    m_savedStates.push_back(state);
}

// The mark is the saved count from before the listener ran. If it was 0 and the listener started
// two inner dispatches, entries 0 and 1 exist; entry 0 holds the outer state and both are dropped.
// A mark equal to the count means nothing was saved.
void ASEvent::restoreSavedState(int mark) {
    if (mark < 0 || mark >= m_savedStates.size()) return;
    const State& state = m_savedStates[mark];
    m_type = state.m_type;
    m_propagate = state.m_propagate;
    m_stopImmediately = state.m_stopImmediately;
    m_phase = state.m_phase;
    m_target = state.m_target.get_ptr();
    m_currentTarget = state.m_currentTarget.get_ptr();
    // Shrinks the array last, since state refers to an element inside it.
    m_savedStates.resize(mark);
}

ASClass* ASEventPhase::createClass(Player* player) {
    ASClass* cls = new ASClass(player, String("EventPhase"), nullptr, ASValue());
    numberConstant(cls, "CAPTURING_PHASE", CAPTURE + 1);
    numberConstant(cls, "AT_TARGET", TARGET + 1);
    numberConstant(cls, "BUBBLING_PHASE", BUBBLING + 1);
    return cls;
}

ASObject* ASEvent::newOp(Player* player) { return new ASEvent(player, ""); }

ASClass* ASEvent::createClass(Player* player) {
    ASClass* cls = new ASClass(player, String("Event"), &newOp, nativeFunctionValue(player, &init));
    textConstant(cls, "ENTER_FRAME", "enterFrame");
    textConstant(cls, "ADDED", "added");
    textConstant(cls, "REMOVED", "removed");
    textConstant(cls, "COMPLETE", "complete");
    textConstant(cls, "RESIZE", "resize");
    cls->builtinMethod(String("stopPropagation"), nativeFunctionValue(player, &stopPropagation));
    cls->builtinMethod(String("stopImmediatePropagation"), nativeFunctionValue(player, &stopImmediatePropagation));
    return cls;
}

void ASEvent::construct(const FunctionCall& call, int typeId) {
    if (!call.thisPtr || !call.thisPtr->is(typeId)) return;
    ASEvent* event = static_cast<ASEvent*>(call.thisPtr);
    const ASValue& type = call.arg(0);
    event->m_type = call.nargs > 0 && type.isString() ? type.toString() : String();
    if (call.nargs > 1) event->m_propagate = call.arg(1).toBool();
    event->m_stopImmediately = false;
}

void ASEvent::init(const FunctionCall& call) {
    ASEvent* event = thisEvent(call);
    if (!event) return;
    // construct() leaves the propagation alone when argument 1 is absent, so it is switched off
    // here first.
    if (call.nargs < 2) event->m_propagate = false;
    construct(call, AS_EVENT);
}

void ASEvent::stopPropagation(const FunctionCall& call) {
    if (ASEvent* event = thisEvent(call)) event->stopPropagation();
}

void ASEvent::stopImmediatePropagation(const FunctionCall& call) {
    if (ASEvent* event = thisEvent(call)) event->stopImmediatePropagation();
}

}  // namespace swf
