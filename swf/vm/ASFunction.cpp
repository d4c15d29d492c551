/*
 * Gives callable objects their prototype: reading and replacing it as a standard member, and
 * keeping it alive or letting it go during garbage collection. Derived kinds supply the call
 * itself.
 */
#include "swf/vm/ASFunction.h"

#include <cstdio>

#include "swf/core/TypeIds.h"

namespace swf {

ASFunction::ASFunction(Player* player) : ASObject(player), m_prototype(new ASObject(player)) {}

ASFunction::~ASFunction() = default;

bool ASFunction::is(int typeId) const { return typeId == AS_FUNCTION || ASObject::is(typeId); }

const char* ASFunction::toString() {
    // One buffer serves every function, so the text lasts only until the next call.
    static char s_text[64];
    std::snprintf(s_text, sizeof s_text, "<function 0x%p>", static_cast<void*>(this));
    return s_text;
}

const char* ASFunction::_typeof() { return "function"; }

bool ASFunction::getStandardMember(as_standard_member member, ASValue* result) {
    if (member != M_PROTOTYPE) return ASObject::getStandardMember(member, result);
    result->setObject(m_prototype.get_ptr());
    return true;
}

bool ASFunction::setStandardMember(as_standard_member member, const ASValue& value) {
    // A value that is not an object goes to the base class and leaves the current prototype in
    // place.
    if (member != M_PROTOTYPE || !value.isObject()) return ASObject::setStandardMember(member, value);
    m_prototype = value.toObject();
    return true;
}

void ASFunction::clearRefs(int epoch) {
    ASObject::clearRefs(epoch);
    ASObject* prototype = m_prototype.get_ptr();
    // Dropping the reference to a prototype with an older epoch lets a cycle between function and
    // prototype come apart.
    if (prototype && prototype->getEpoch() < epoch) m_prototype = nullptr;
}

void ASFunction::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    if (ASObject* prototype = m_prototype.get_ptr()) prototype->thisAlive();
    endMark();
}

}  // namespace swf
