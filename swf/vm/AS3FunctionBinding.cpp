/*
 * Forwards each call to a stored method with the stored object as this, so the receiver survives
 * however the function value is passed around. Both references are strong, which is why the
 * binding also joins garbage collection: thisAlive passes the mark on to both, and clearRefs drops
 * whichever has an epoch older than the one given. Without a method a call does nothing.
 */
#include "swf/vm/AS3FunctionBinding.h"

#include <cstdio>

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/BuiltinMethods.h"

namespace swf {

AS3FunctionBinding::AS3FunctionBinding(Player* player, AS3Function* method, ASObject* boundObject)
    : ASFunction(player, WithoutPrototype()), m_method(method), m_boundObject(boundObject) {}

AS3FunctionBinding::~AS3FunctionBinding() = default;

bool AS3FunctionBinding::is(int typeId) const { return typeId == AS_3_FUNCTION_BINDING || ASFunction::is(typeId); }

const char* AS3FunctionBinding::toString() {
    static char s_text[64];
    const char* method = m_method ? m_method->toString() : "null";
    // The buffer holds 63 characters, so a method text longer than 53 starts to lose the suffix.
    std::snprintf(s_text, sizeof s_text, "%s (binding)", method);
    return s_text;
}

bool AS3FunctionBinding::getMemberByName(const StringI& name, ASValue* result) {
    if (get_builtin(BUILTIN_AS3_FUNCTION_METHOD, name, result)) return true;
    return ASObject::getMemberByName(name, result);
}

void AS3FunctionBinding::operator()(const FunctionCall& call) {
    if (!m_method) return;
    // Keeps the method alive through its own run, even if the script drops this binding meanwhile.
    smart_ptr<AS3Function> method(m_method.get_ptr());
    ASObject* bound = m_boundObject.get_ptr();
    const ASValue thisValue(bound);
    (*method)(FunctionCall(call.result, bound, &thisValue, call.env, call.nargs, call.firstArg, call.name));
}

void AS3FunctionBinding::clearRefs(int epoch) {
    ASFunction::clearRefs(epoch);
    if (m_method && m_method->getEpoch() < epoch) m_method = nullptr;
    if (m_boundObject && m_boundObject->getEpoch() < epoch) m_boundObject = nullptr;
}

void AS3FunctionBinding::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    if (ASObject* prototype = getPrototype()) prototype->thisAlive();
    if (m_method) m_method->thisAlive();
    if (m_boundObject) m_boundObject->thisAlive();
    endMark();
}

}  // namespace swf
