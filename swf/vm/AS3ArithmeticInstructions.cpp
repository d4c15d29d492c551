// Arithmetic, bitwise, comparison, conversion and type-test instructions. One-operand
// instructions replace the top; two-operand ones write into the second value and pop the
// top (a is the second value, b the top). Where both operands are converted the order is
// part of the behaviour, since converting an object may run script: b first for the
// arithmetic and bitand, a first for the shifts and the relations. Joining texts charges
// the bytes it copies to the execution's budget and stops at the length limit.

#include <cmath>

#include "swf/core/TypeIds.h"
#include "swf/vm/AS3Integer.h"
#include "swf/vm/AS3Interpreter.h"
#include "swf/vm/ActionRunState.h"
#include "swf/vm/ExecutionLimits.h"
#include "swf/vm/ASClass.h"

namespace swf {

namespace {

// The class operand of astypelate and istypelate: only a class object is one.
ASClass* classOperand(const ASValue& value) {
    ASObject* object = value.toObject();
    return object && object->is(AS_CLASS) ? static_cast<ASClass*>(object) : nullptr;
}

}  // namespace

bool AS3Interpreter::unaryNumber(int opcode) {
    if (!need(1)) return false;
    ASValue& x = top();
    switch (opcode) {
    case 0x90:  // negate
        x.setDouble(-x.toNumber());
        break;
    case 0x91:  // increment
    case 0xC0:  // increment_i: the same double arithmetic, no 32-bit wrap
        x.setDouble(x.toNumber() + 1);
        break;
    case 0x93:  // decrement
    case 0xC1:  // decrement_i
        x.setDouble(x.toNumber() - 1);
        break;
    case 0x96:  // not
        x.setBool(!x.toBool());
        break;
    default:  // bitnot
        x.setDouble(~as3::toInt32(x.toNumber()));
        break;
    }
    return true;
}

bool AS3Interpreter::binaryNumber(int opcode) {
    if (!need(2)) return false;
    ASValue& a = second();
    const ASValue& b = top();
    double result = 0;
    if (opcode == 0xA5 || opcode == 0xA6) {
        const int32_t value = as3::toInt32(a.toNumber());
        const int count = as3::shiftCount(b.toNumber());
        result = opcode == 0xA5 ? as3::shiftLeft(value, count) : as3::shiftRight(value, count);
    } else {
        const double y = b.toNumber();
        const double x = a.toNumber();
        switch (opcode) {
        case 0xA1: result = x - y; break;
        case 0xA2: result = x * y; break;
        case 0xA3: result = x / y; break;
        case 0xA4: result = y == 0 ? 0.0 : std::fmod(x, y); break;
        default: result = as3::toInt32(x) & as3::toInt32(y); break;
        }
    }
    a.setDouble(result);
    pop();
    return true;
}

bool AS3Interpreter::add() {
    if (!need(2)) return false;
    ASValue& a = second();
    const ASValue& b = top();
    if (a.isString() || b.isString()) {
        String left;
        String right;
        const String& first = a.toString(left);
        const String& last = b.toString(right);
        const int64_t length = int64_t(first.length()) + last.length();
        if (length > kScriptStringLengthLimit) return fault("a string past the length limit");
        if (!m_state.spend(length / kScriptCopyBytesPerInstruction)) return false;
        m_scratch = first;
        m_scratch += last;
        a.setString(m_scratch);
    } else {
        const double y = b.toNumber();
        const double x = a.toNumber();
        a.setDouble(x + y);
    }
    pop();
    return true;
}

bool AS3Interpreter::equals() {
    if (!need(2)) return false;
    // The top is the left-hand side: loose equality is not symmetric in every mix of kinds.
    const bool equal = top() == second();
    pop();
    top().setBool(equal);
    return true;
}

bool AS3Interpreter::relation(int opcode) {
    if (!need(2)) return false;
    const double a = second().toNumber();
    const double b = top().toNumber();
    bool result = false;
    switch (opcode) {
    case 0xAD: result = a < b; break;
    case 0xAE: result = a <= b; break;
    case 0xAF: result = a > b; break;
    default: result = a >= b; break;
    }
    pop();
    top().setBool(result);
    return true;
}

bool AS3Interpreter::convert(int opcode) {
    if (!need(1)) return false;
    ASValue& x = top();
    switch (opcode) {
    case 0x73: x.setDouble(as3::toInt32(x.toNumber())); break;
    case 0x74: x.setDouble(as3::toUint32(x.toNumber())); break;
    case 0x75: x.setDouble(x.toNumber()); break;
    default: x.setBool(x.toBool()); break;
    }
    return true;
}

bool AS3Interpreter::coerce() {
    int name = 0;
    if (!readU30(name) || !need(1)) return false;
    // Only resolves the type, which may initialise its class; the value stays as it is.
    m_method.findPropStrict(m_scopes, name, nameOf(name));
    return true;
}

bool AS3Interpreter::coerceString() {
    if (!need(1)) return false;
    ASValue& x = top();
    if (x.isString()) return true;
    x.setString(x.toString(m_scratch));
    return true;
}

bool AS3Interpreter::typeTest(int opcode) {
    if (!need(2)) return false;
    ASClass* cls = classOperand(top());
    // The class stays held until the test is done.
    const ASValue hold = top();
    pop();
    const bool instance = m_method.isInstanceOf(top(), cls);
    if (opcode == 0xB3)
        top().setBool(instance);
    else if (!instance)
        top().setObject(nullptr);
    return true;
}

bool AS3Interpreter::incrementLocal() {
    int index = 0;
    if (!readU30(index)) return false;
    ASValue* r = reg(index);
    if (!r) return false;
    r->setDouble(r->toNumber() + 1);
    return true;
}

}  // namespace swf
