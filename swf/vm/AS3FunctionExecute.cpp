// The instruction loop of ActionScript 3 method bodies. None of the instructions is
// handled yet: a body ends at its first instruction with the line of an unhandled
// opcode, leaving the result undefined.

#include "swf/core/Log.h"
#include "swf/vm/AS3Function.h"

namespace swf {

void AS3Function::execute(array<ASValue>&, OperandStack&, ScopeStack&, ASValue*, ASEnvironment*) {
    if (m_code.size() == 0) return;
    logMsg("TODO opcode 0x%02X\n", m_code.data()[0]);
}

}  // namespace swf
