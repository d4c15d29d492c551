// Branches, the switch, throw and the scope stack. A branch offset counts from the
// position after its three bytes; lookupswitch counts from its own opcode.

#include "swf/core/ASEnvironment.h"
#include "swf/vm/AS3Integer.h"
#include "swf/vm/AS3Interpreter.h"
#include "swf/vm/ExceptInfo.h"

namespace swf {

bool AS3Interpreter::branchIf(bool taken) {
    int offset = 0;
    if (!readS24(offset)) return false;
    return taken ? jumpTo(static_cast<long long>(m_pos) + offset) : true;
}

bool AS3Interpreter::compareBranch(int opcode) {
    if (!need(2)) return false;
    bool taken = false;
    switch (opcode) {
    // The strict forms compare loosely, as the others.
    case 0x13:  // ifeq
    case 0x19:  // ifstricteq
        taken = second() == top();
        break;
    case 0x14:  // ifne
    case 0x1A:  // ifstrictne
        taken = !(second() == top());
        break;
    default: {
        // The number of a comes first; any NaN makes every comparison false.
        const double a = second().toNumber();
        const double b = top().toNumber();
        switch (opcode) {
        case 0x0C: taken = !(a < b); break;
        case 0x0D: taken = !(a <= b); break;
        case 0x0E: taken = !(a > b); break;
        case 0x0F: taken = !(a >= b); break;
        case 0x15: taken = a < b; break;
        case 0x16: taken = a <= b; break;
        case 0x17: taken = a > b; break;
        default: taken = a >= b; break;
        }
    }
    }
    drop(2);
    return branchIf(taken);
}

bool AS3Interpreter::lookupSwitch() {
    const int base = m_start;
    int defaultOffset = 0;
    int count = 0;
    if (!readS24(defaultOffset) || !readU30(count)) return false;
    if (count < 0 || (static_cast<long long>(count) + 1) * 3 > m_length - m_pos)
        return fault("a switch whose cases run past the end of the code");
    if (!need(1)) return false;
    const int32_t index = as3::toInt32(top().toNumber());
    pop();
    int offset = defaultOffset;
    if (index >= 0 && index <= count) {
        m_pos += index * 3;
        if (!readS24(offset)) return false;
    }
    return jumpTo(static_cast<long long>(base) + offset);
}

bool AS3Interpreter::throwValue() {
    if (!need(1)) return false;
    ASValue exception = top();
    pop();
    except_info* handler = m_method.getExceptionHandlerInfo(exception, m_start + 1);
    if (!handler) {
        if (m_env) m_env->getPendingValue() = exception;
        return false;
    }
    const int target = handler->m_target;
    m_stack.resize(0);
    m_scopes.resize(0);
    return push(exception) && jumpTo(target);
}

bool AS3Interpreter::pushScope() {
    if (!need(1)) return false;
    if (m_scopes.size() >= kMaxStackSize) return fault("the scope stack overflows");
    // Anything but an object gives a null entry.
    const smart_ptr<ASObject> scope(top().toObject());
    pop();
    if (!m_scopes.push_back(scope)) return fault("no memory for the scope stack");
    return true;
}

bool AS3Interpreter::scopeObject(int index) {
    if (index >= m_scopes.size()) return fault("a scope past the scope stack");
    return push(ASValue(m_scopes[index].get_ptr()));
}

}  // namespace swf
