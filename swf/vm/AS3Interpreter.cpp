/*
 * Runs one method body: run fetches an opcode, hands it to dispatch and repeats until a handler
 * answers false, the code ends or the shared execution state stops it. Handlers take their
 * operands through the readers here, which advance m_pos, so wherever a handler leaves it the next
 * opcode is fetched. A failed check answers through fault, and its false travels back through the
 * handler to end the loop.
 */
#include "swf/vm/AS3Interpreter.h"

#include "swf/core/Log.h"
#include "swf/vm/ASClassManager.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/ActionRunState.h"
#include "swf/vm/VU30.h"

namespace swf {

AS3Interpreter::AS3Interpreter(AS3Function& method, abc_def& block, array<ASValue>& registers,
                               AS3Function::OperandStack& stack, AS3Function::ScopeStack& scopes, ASValue* result,
                               ASEnvironment* env, ActionRunState& state)
    : m_method(method),
      m_block(block),
      m_manager(block.getClassManager()),
      m_player(method.getPlayer()),
      m_code(method.getCode().data()),
      m_length(method.getCode().size()),
      m_registers(registers),
      m_stack(stack),
      m_scopes(scopes),
      m_result(result),
      m_env(env),
      m_state(state) {}

void AS3Interpreter::run() {
    m_pos = 0;
    while (m_pos < m_length) {
        // Charged before the opcode is fetched, so a jump to itself also ends once the budget is
        // spent.
        if (!m_state.step()) return;
        m_start = m_pos;
        const int opcode = m_code[m_pos++];
        if (!dispatch(opcode)) return;
        // A callee may have stopped the whole execution.
        if (m_state.isStopped()) return;
    }
}

bool AS3Interpreter::fault(const char* what) {
    // Once per execution: a loop that calls a broken method must not flood the log.
    if (!m_state.firstFault(FAULT_AS3_CODE)) return false;
    const String& name = m_block.getString(m_method.getName());
    logError("error: ActionScript 3 method '%s' stopped at byte %d: %s\n", name.c_str(), m_start, what);
    return false;
}

bool AS3Interpreter::unhandled(int opcode) {
    logMsg("TODO opcode 0x%02X\n", opcode);
    return false;
}

bool AS3Interpreter::readLongU30(int& out) {
    // The result is the number of bytes taken; 0 is treated as a truncated operand and leaves
    // m_pos where it was.
    const int length = readVU30(out, m_code + m_pos, m_code + m_length);
    if (length == 0) return fault("an operand past the end of the code");
    m_pos += length;
    return true;
}

bool AS3Interpreter::readU8(int& out) {
    if (m_pos >= m_length) return fault("an operand past the end of the code");
    out = m_code[m_pos++];
    return true;
}

bool AS3Interpreter::readS24(int& out) {
    if (m_length - m_pos < 3) return fault("an operand past the end of the code");
    const unsigned char* p = m_code + m_pos;
    uint32_t value = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    // Bit 23 is the sign: bytes FE FF FF give 0xFFFFFE, and filling the top byte turns that into
    // -2.
    if (value & 0x800000) value |= 0xFF000000u;
    out = static_cast<int32_t>(value);
    m_pos += 3;
    return true;
}

bool AS3Interpreter::skipU30() {
    int ignored = 0;
    return readU30(ignored);
}

bool AS3Interpreter::jumpTo(long long target) {
    // A target equal to the length is accepted: run then finds no opcode left and the method ends
    // without a fault.
    if (target < 0 || target > m_length) return fault("a branch target outside the code");
    m_pos = static_cast<int>(target);
    return true;
}

bool AS3Interpreter::need(long long count) {
    // The count is wide because newObject passes twice its operand, and 2 * 0x40000000 would
    // overflow an int. A negative count must be refused here, as it would pass the size test.
    if (count < 0 || m_stack.size() < count) return fault("too few values on the operand stack");
    return true;
}

int AS3Interpreter::globalOf(int multinameIndex) const { return m_block.getGlobalNameIndex(multinameIndex); }

const String& AS3Interpreter::nameOf(int multinameIndex) const {
    const int global = globalOf(multinameIndex);
    if (m_manager && global >= 0) return m_manager->getGlobalString(global);
    return m_block.getMultinameName(multinameIndex);
}

bool AS3Interpreter::isRuntimeName(int multinameIndex) const {
    return m_block.getMultiname(multinameIndex).m_kind == multiname::MultinameL;
}

}  // namespace swf
