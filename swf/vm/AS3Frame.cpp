/*
 * Fills the registers for one call: the receiver in register 0, then the arguments passed, then
 * constants from the block for missing optional parameters.
 */
#include "swf/vm/AS3Frame.h"

#include "swf/core/FunctionCall.h"
#include "swf/vm/AbcDef.h"

namespace swf {

AS3Frame::AS3Frame(AS3Function& method, const FunctionCall& call)
    : m_registers(method.getLocalCount()),
      m_operandStack(method.getMaxStack()),
      m_scopeStack(method.getMaxScopeDepth()) {
    m_registers.resize(method.getLocalCount() + 1);
    m_registers[0].setObject(call.thisPtr);

    const int parameters = method.getParameterCount();
    // A body may declare fewer locals than parameters; those beyond the file stay out.
    const int registerLimit = m_registers.size() - 1;
    int passed = call.nargs < parameters ? call.nargs : parameters;
    if (passed < 0) passed = 0;
    for (int i = 0; i < passed && i < registerLimit; ++i) m_registers[i + 1] = call.arg(i);

    if (!(method.getFlags() & AS3Function::HAS_OPTIONAL) || passed >= parameters) return;
    abc_def* block = method.getBlock();
    if (!block) return;
    const array<option_detail>& options = method.getOptions();
    // Options belong to the last parameters. With 3 parameters and 2 options this is 1, so a call
    // without arguments leaves register 1 undefined (entry -1) and fills registers 2 and 3 from
    // entries 0 and 1.
    const int firstOptional = parameters - options.size();
    for (int i = passed; i < parameters && i < registerLimit; ++i) {
        const int entry = i - firstOptional;
        if (entry < 0) continue;
        block->getConstant(static_cast<constant::kind>(options[entry].m_kind), options[entry].m_index,
                           &m_registers[i + 1]);
    }
}

}  // namespace swf
