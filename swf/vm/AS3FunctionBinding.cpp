#include "swf/vm/AS3FunctionBinding.h"

#include <cstdio>

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"

namespace swf {

AS3FunctionBinding::AS3FunctionBinding(Player* player, ASFunction* method, ASObject* boundObject)
    : ASFunction(player), m_method(method), m_boundObject(boundObject) {}

AS3FunctionBinding::~AS3FunctionBinding() = default;

bool AS3FunctionBinding::is(int typeId) const { return typeId == AS_3_FUNCTION_BINDING || ASFunction::is(typeId); }

const char* AS3FunctionBinding::toString() {
    static char s_text[64];
    const char* method = m_method ? m_method->toString() : "null";
    std::snprintf(s_text, sizeof s_text, "%s (binding)", method);
    return s_text;
}

void AS3FunctionBinding::operator()(const FunctionCall& call) {
    if (!m_method) return;
    smart_ptr<ASFunction> method(m_method.get_ptr());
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
