/*
 * Holds the message of a thrown script error, which the constructor fills and both the text form
 * and the "message" member read.
 */
#include "swf/lib/ASError.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/NativeArgs.h"

namespace swf {

ASError::ASError(Player* player) : ASObject(player) {}

ASError::~ASError() = default;

bool ASError::is(int typeId) const { return typeId == AS_ERROR || ASObject::is(typeId); }

// The text is built in a member because the returned pointer must outlive the call; the next
// conversion of this error rewrites it.
const char* ASError::toString() {
    m_text = "[Error] ";
    m_text += m_message;
    return m_text.c_str();
}

bool ASError::getStandardMember(as_standard_member member, ASValue* result) {
    if (member != M_MESSAGE) return false;
    result->setString(m_message);
    return true;
}

ASObject* ASError::newOp(Player* player) { return new ASError(player); }

void ASError::init(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_ERROR)) return;
    static_cast<ASError*>(call.thisPtr)->m_message = call.nargs >= 1 ? native::heldText(call, 0) : String();
}

}  // namespace swf
