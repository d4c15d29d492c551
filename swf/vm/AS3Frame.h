#pragma once
// The frame of one call of an ActionScript 3 method: the register file (the receiver,
// the parameters, then the locals), the operand stack and the scope stack. Each sits in a
// buffer inside the frame when the body's limits fit it (8 registers, 8 operands, 16
// scopes) and on the heap otherwise; whatever the body does, nothing is read or written
// outside the frame. Released in the order scope stack, operand stack, registers.

#include "swf/vm/AS3Function.h"

namespace swf {

struct FunctionCall;

class AS3Frame {
public:
    // Register 0 = the call's this object (null without one); registers 1 to k = the
    // first k arguments (k = the smaller of the argument and parameter counts; surplus
    // arguments are dropped); missing optional parameters get their defaults; every
    // other register is undefined.
    AS3Frame(AS3Function& method, const FunctionCall& call);
    AS3Frame(const AS3Frame&) = delete;
    AS3Frame& operator=(const AS3Frame&) = delete;

    stack_array<ASValue, 8> m_registers;
    AS3Function::OperandStack m_operandStack;
    AS3Function::ScopeStack m_scopeStack;
};

}  // namespace swf
