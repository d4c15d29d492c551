/*
 * Holds one url text that scripts read and write through M_URL and that the constructor call sets
 * from its first argument. Both writes go through urlOf, so the number 5 empties the url instead
 * of becoming "5". Other members fall through to ASObject.
 */
#include "swf/lib/ASURLRequest.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/NativeArgs.h"

namespace swf {

namespace {

// Nothing is converted: a value that is not a string gives the empty url.
String urlOf(const ASValue& value) { return value.isString() ? value.toString() : String(); }

}  // namespace

ASURLRequest::ASURLRequest(Player* player) : ASObject(player) {}

ASURLRequest::~ASURLRequest() = default;

bool ASURLRequest::is(int typeId) const { return typeId == AS_URLREQUEST || ASObject::is(typeId); }

bool ASURLRequest::getStandardMember(as_standard_member member, ASValue* result) {
    if (member != M_URL) return ASObject::getStandardMember(member, result);
    result->setString(m_url);
    return true;
}

bool ASURLRequest::setStandardMember(as_standard_member member, const ASValue& value) {
    if (member != M_URL) return ASObject::setStandardMember(member, value);
    // A value that is not a string still counts as handled: the old url is lost and ASObject is
    // not asked.
    m_url = urlOf(value);
    return true;
}

ASObject* ASURLRequest::newOp(Player* player) { return new ASURLRequest(player); }

void ASURLRequest::init(const FunctionCall& call) {
    // The type test has to come before the cast below; an object of another type is left as it
    // was.
    if (!call.thisPtr || !call.thisPtr->is(AS_URLREQUEST)) return;
    static_cast<ASURLRequest*>(call.thisPtr)->m_url = urlOf(native::arg(call, 0));
}

}  // namespace swf
