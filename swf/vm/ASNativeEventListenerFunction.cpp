/*
 * Adapts a function call from the script side to a plain native callback, passing on the event
 * found in the first argument with the opaque user data given at construction.
 */
#include "swf/vm/ASNativeEventListenerFunction.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASEvent.h"

namespace swf {

ASNativeEventListenerFunction::ASNativeEventListenerFunction(Player* player, Callback callback, void* userData)
    : ASFunction(player), m_callback(callback), m_userData(userData) {}

ASNativeEventListenerFunction::~ASNativeEventListenerFunction() = default;

bool ASNativeEventListenerFunction::is(int typeId) const {
    return typeId == AS_NATIVE_EVENT_LISTENER_FUNCTION || ASFunction::is(typeId);
}

void ASNativeEventListenerFunction::operator()(const FunctionCall& call) {
    if (!m_callback) return;
    ASObject* argument = call.nargs > 0 ? call.arg(0).toObject() : nullptr;
    // The static cast is valid only after the type id check, since a caller may pass an object of
    // another type.
    ASEvent* event = argument && argument->is(AS_EVENT) ? static_cast<ASEvent*>(argument) : nullptr;
    m_callback(event, m_userData);
}

}  // namespace swf
