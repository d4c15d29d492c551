/*
 * Runs a property's getter or setter as a script call with the given object or value as receiver.
 * A getter writes into the caller's result, while whatever a setter returns is discarded.
 */
#include "swf/core/ASProperty.h"

#include "swf/core/ASEnvironment.h"
#include "swf/vm/ASFunction.h"
#include "swf/core/FunctionCall.h"

namespace swf {

ASProperty::ASProperty(const ASValue& getter, const ASValue& setter) {
    m_getter = getter.toFunction();
    m_setter = setter.toFunction();
}

ASProperty::~ASProperty() = default;

void ASProperty::get(ASObject* target, ASValue* result) const {
    ASFunction* getter = m_getter.get_ptr();
    if (!getter || !target) return;
    // The called code may replace or delete this property, so a local reference keeps the function
    // alive until the call returns.
    smart_ptr<ASFunction> hold(getter);
    ASEnvironment env(target->getPlayer(), 1000);
    const ASValue thisValue(target);
    // Cleared first so that a getter which returns nothing yields undefined and not the caller's
    // earlier content.
    result->setUndefined();
    (*getter)(FunctionCall(result, target, &thisValue, &env, 0, 0, "get"));
}

void ASProperty::get(const ASValue& thisValue, ASValue* result) const {
    ASFunction* getter = m_getter.get_ptr();
    if (!getter) return;
    smart_ptr<ASFunction> hold(getter);
    result->setUndefined();
    (*getter)(FunctionCall(result, thisValue.toObject(), &thisValue, nullptr, 0, 0, "get"));
}

void ASProperty::set(ASObject* target, const ASValue& value) const {
    ASFunction* setter = m_setter.get_ptr();
    if (!setter || !target) return;
    smart_ptr<ASFunction> hold(setter);
    ASEnvironment env(target->getPlayer(), 1);
    // The push comes before getTopIndex is read, because that index tells the call where its
    // argument lies.
    env.push(value);
    const ASValue thisValue(target);
    ASValue discarded;
    (*setter)(FunctionCall(&discarded, target, &thisValue, &env, 1, env.getTopIndex(), "set"));
}

}  // namespace swf
