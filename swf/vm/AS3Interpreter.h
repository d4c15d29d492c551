#pragma once
// One run of an ActionScript 3 method body over the frame its call built: the position in
// the code, the frame's registers, operand stack and scope stack, the result slot and the
// environment that receives an uncaught exception. AS3Function::execute makes one per
// call; the instruction handlers are its members, grouped by kind in the files named
// AS3*Instructions.cpp.
//
// The bytecode is outside input. Every operand read stays inside the code, every pop
// finds its value, every register, scope and slot index and every branch target is
// checked; code that breaks one of them ends the method, with one line of the error log
// (the first such line of the execution), and never reads or writes outside the frame. The operand and scope stacks grow past
// the body's declared limits up to kMaxStackSize entries.
//
// Each instruction counts against the budget of the top-level execution the run belongs
// to, and each run is one level of its call depth (ActionRunState, shared with the
// ActionScript 2 actions); an execution stopped by either ends every run it holds.
//
// Each handler answers whether the method goes on: false after a return, an unhandled
// opcode, an uncaught exception or a fault.

#include "swf/core/String.h"
#include "swf/vm/AS3Function.h"

namespace swf {

class ASClassManager;
class ActionRunState;

class AS3Interpreter {
public:
    // The most values the operand stack, and the most entries the scope stack, may hold
    // whatever the body declares.
    static constexpr int kMaxStackSize = 0x10000;

    AS3Interpreter(AS3Function& method, abc_def& block, array<ASValue>& registers, AS3Function::OperandStack& stack,
                   AS3Function::ScopeStack& scopes, ASValue* result, ASEnvironment* env, ActionRunState& state);
    AS3Interpreter(const AS3Interpreter&) = delete;
    AS3Interpreter& operator=(const AS3Interpreter&) = delete;

    // Runs from position 0 until the method ends.
    void run();

private:
    bool dispatch(int opcode);

    // Ends the method; the first time in the execution with a line naming the method, the
    // instruction's position and what went wrong. Answers false.
    bool fault(const char* what);
    bool unhandled(int opcode);

    // Operands after the opcode; false (a fault) when one runs past the code. Most u30
    // operands are one byte.
    bool readU30(int& out) {
        if (m_pos < m_length && !(m_code[m_pos] & 0x80)) {
            out = m_code[m_pos++];
            return true;
        }
        return readLongU30(out);
    }
    bool readLongU30(int& out);
    bool readU8(int& out);
    bool readS24(int& out);
    bool skipU30();
    // Goes on at the position; a target outside the code is a fault.
    bool jumpTo(long long target);

    // The operand stack: `need` faults unless it holds that many values.
    bool need(long long count);
    ASValue& top() { return m_stack[m_stack.size() - 1]; }
    ASValue& second() { return m_stack[m_stack.size() - 2]; }
    void pop() { m_stack.resize(m_stack.size() - 1); }
    void drop(int count) { m_stack.resize(m_stack.size() - count); }
    bool push(const ASValue& value) {
        if (m_stack.size() >= kMaxStackSize) return fault("the operand stack overflows");
        return m_stack.push_back(value) || fault("no memory for the operand stack");
    }
    // The register, or null after a fault.
    ASValue* reg(int index) {
        if (index >= 0 && index < m_registers.size()) return &m_registers[index];
        fault("a register past the register file");
        return nullptr;
    }

    // The name of a multiname (its global string) and its global string index.
    const String& nameOf(int multinameIndex) const;
    int globalOf(int multinameIndex) const;
    bool isRuntimeName(int multinameIndex) const;

    // Control, stack, registers and scopes (AS3FunctionExecute.cpp).
    bool branchIf(bool taken);
    bool compareBranch(int opcode);
    bool lookupSwitch();
    bool throwValue();
    bool pushScope();
    bool scopeObject(int index);

    // Arithmetic, comparison, conversion and type tests (AS3ArithmeticInstructions.cpp).
    bool unaryNumber(int opcode);
    bool binaryNumber(int opcode);
    bool add();
    bool equals();
    bool relation(int opcode);
    bool convert(int opcode);
    bool coerce();
    bool coerceString();
    bool typeTest(int opcode);
    bool incrementLocal();

    // Calls and constructions (AS3CallInstructions.cpp).
    bool readCall(int& multinameIndex, int& argc, bool withName);
    bool superCall(int opcode);
    bool construct();
    bool callProperty(bool keepResult);
    bool constructProperty();
    bool catchPending(ASEnvironment& call);

    // Objects, properties and slots (AS3PropertyInstructions.cpp).
    bool findProperty(bool lex);
    bool getProperty();
    bool setProperty();
    bool deleteProperty();
    bool getSlot();
    bool setSlot();
    bool newFunction();
    bool newObject();
    bool newArray();
    bool newActivation();
    bool newClass();
    bool newCatch();

    // Enumeration (AS3EnumerationInstructions.cpp).
    bool hasNext2();
    bool nextNameOrValue(bool value);

    AS3Function& m_method;
    abc_def& m_block;
    ASClassManager* m_manager;
    Player* m_player;
    const unsigned char* m_code;
    int m_length;
    // The position of the running instruction's opcode, and of what follows what the
    // handler has read.
    int m_start = 0;
    int m_pos = 0;
    array<ASValue>& m_registers;
    AS3Function::OperandStack& m_stack;
    AS3Function::ScopeStack& m_scopes;
    ASValue* m_result;
    ASEnvironment* m_env;
    ActionRunState& m_state;
    // The texts of keys and string forms.
    String m_scratch;
};

}  // namespace swf
