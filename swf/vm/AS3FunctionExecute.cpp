// The instruction loop of ActionScript 3 method bodies: one dispatch over the published
// opcodes 0x02 to 0xF1. The small stack, register and literal instructions are handled
// here; the rest go to the handlers of AS3Interpreter. Opcodes without a handler log
// "TODO opcode 0x%02X" and end the method.

#include "swf/core/Log.h"
#include "swf/core/Nan.h"
#include "swf/vm/AS3Interpreter.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/ActionRunState.h"

namespace swf {

void AS3Function::execute(array<ASValue>& registers, OperandStack& operandStack, ScopeStack& scopeStack,
                          ASValue* result, ASEnvironment* env) {
    ActionRunScope scope;
    if (!scope.allowed()) return;
    // The pools, names and methods of the block are read all through the run.
    smart_ptr<abc_def> block(getBlock());
    if (!block) {
        if (m_code.size() > 0) logError("error: ActionScript 3 method without its bytecode block not run\n");
        return;
    }
    if (registers.size() == 0) registers.resize(1);
    AS3Interpreter run(*this, *block, registers, operandStack, scopeStack, result, env, scope.state());
    run.run();
}

bool AS3Interpreter::dispatch(int opcode) {
    int operand = 0;
    switch (opcode) {
    case 0x02:  // nop
    case 0x09:  // label
    case 0x82:  // coerce_a
        return true;
    case 0x03:
        return throwValue();
    case 0x04:  // getsuper
    case 0x05:  // setsuper
    case 0x45:  // callsuper
    case 0x4E:  // callsupervoid
    case 0x49:  // constructsuper
        return superCall(opcode);
    case 0x08: {  // kill
        if (!readU30(operand)) return false;
        ASValue* r = reg(operand);
        if (!r) return false;
        r->setUndefined();
        return true;
    }
    case 0x0C:  // ifnlt
    case 0x0D:  // ifnle
    case 0x0E:  // ifngt
    case 0x0F:  // ifnge
    case 0x13:  // ifeq
    case 0x14:  // ifne
    case 0x15:  // iflt
    case 0x16:  // ifle
    case 0x17:  // ifgt
    case 0x18:  // ifge
    case 0x19:  // ifstricteq
    case 0x1A:  // ifstrictne
        return compareBranch(opcode);
    case 0x10:  // jump
        return branchIf(true);
    case 0x11:  // iftrue
    case 0x12: {  // iffalse
        if (!need(1)) return false;
        const bool value = top().toBool();
        pop();
        return branchIf(opcode == 0x11 ? value : !value);
    }
    case 0x1B:
        return lookupSwitch();
    case 0x1D:  // popscope
        if (m_scopes.size() == 0) return fault("popscope on an empty scope stack");
        m_scopes.resize(m_scopes.size() - 1);
        return true;
    case 0x1E:  // nextname
        return nextNameOrValue(false);
    case 0x20:  // pushnull
        return push(ASValue(nullptr));
    case 0x21:  // pushundefined
        return push(ASValue());
    case 0x23:  // nextvalue
        return nextNameOrValue(true);
    case 0x24: {  // pushbyte
        if (!readU8(operand)) return false;
        return push(ASValue(double(static_cast<int8_t>(operand))));
    }
    case 0x25:  // pushshort
        if (!readU30(operand)) return false;
        return push(ASValue(double(operand)));
    case 0x26:  // pushtrue
        return push(ASValue(true));
    case 0x27:  // pushfalse
        return push(ASValue(false));
    case 0x28:  // pushnan
        return push(ASValue(getNAN()));
    case 0x29:  // pop
        if (!need(1)) return false;
        pop();
        return true;
    case 0x2A:  // dup
        if (!need(1)) return false;
        return push(top());
    case 0x2B: {  // swap
        if (!need(2)) return false;
        ASValue b = top();
        top() = second();
        second() = b;
        return true;
    }
    case 0x2C: {  // pushstring
        if (!readU30(operand)) return false;
        ASValue text;
        text.setString(m_block.getString(operand));
        return push(text);
    }
    case 0x2D:  // pushint
        if (!readU30(operand)) return false;
        return push(ASValue(double(m_block.getInt(operand))));
    case 0x2F:  // pushdouble
        if (!readU30(operand)) return false;
        return push(ASValue(m_block.getDouble(operand)));
    case 0x30:
        return pushScope();
    case 0x32:
        return hasNext2();
    case 0x40:
        return newFunction();
    case 0x42:
        return construct();
    case 0x46:  // callproperty
        return callProperty(true);
    case 0x4F:  // callpropvoid
        return callProperty(false);
    case 0x47:  // returnvoid
        if (m_result) m_result->setUndefined();
        return false;
    case 0x48:  // returnvalue
        if (!need(1)) return false;
        if (m_result) *m_result = top();
        pop();
        return false;
    case 0x4A:
        return constructProperty();
    case 0x55:
        return newObject();
    case 0x56:
        return newArray();
    case 0x57:
        return newActivation();
    case 0x58:
        return newClass();
    case 0x5A:
        return newCatch();
    case 0x5D:  // findpropstrict
    case 0x5E:  // findproperty
        return findProperty(false);
    case 0x60:  // getlex
        return findProperty(true);
    case 0x61:  // setproperty
    case 0x68:  // initproperty
        return setProperty();
    case 0x62: {  // getlocal
        if (!readU30(operand)) return false;
        ASValue* r = reg(operand);
        return r && push(*r);
    }
    case 0x63: {  // setlocal
        if (!readU30(operand)) return false;
        ASValue* r = reg(operand);
        if (!r || !need(1)) return false;
        *r = top();
        pop();
        return true;
    }
    case 0x64: {  // getglobalscope: the global of the method's script record
        if (ASObject* global = m_block.getScriptGlobal(m_block.getScriptOf(m_method.getMethodIndex()), true))
            return push(ASValue(global));
        if (m_scopes.size() == 0) return push(ASValue());
        return push(ASValue(m_scopes[0].get_ptr()));
    }
    case 0x65:  // getscopeobject
        if (!readU8(operand)) return false;
        return scopeObject(operand);
    case 0x66:
        return getProperty();
    case 0x6A:
        return deleteProperty();
    case 0x6C:
        return getSlot();
    case 0x6D:
        return setSlot();
    case 0x73:  // convert_i
    case 0x74:  // convert_u
    case 0x75:  // convert_d
    case 0x76:  // convert_b
        return convert(opcode);
    case 0x80:
        return coerce();
    case 0x85:
        return coerceString();
    case 0x87:  // astypelate
    case 0xB3:  // istypelate
        return typeTest(opcode);
    case 0x90:  // negate
    case 0x91:  // increment
    case 0x93:  // decrement
    case 0x96:  // not
    case 0x97:  // bitnot
    case 0xC0:  // increment_i
    case 0xC1:  // decrement_i
        return unaryNumber(opcode);
    case 0xA0:
        return add();
    case 0xA1:  // subtract
    case 0xA2:  // multiply
    case 0xA3:  // divide
    case 0xA4:  // modulo
    case 0xA5:  // lshift
    case 0xA6:  // rshift
    case 0xA8:  // bitand
        return binaryNumber(opcode);
    case 0xAB:
        return equals();
    case 0xAD:  // lessthan
    case 0xAE:  // lessequals
    case 0xAF:  // greaterthan
    case 0xB0:  // greaterequals
        return relation(opcode);
    case 0xC2:
        return incrementLocal();
    case 0xD0:  // getlocal_0 to getlocal_3
    case 0xD1:
    case 0xD2:
    case 0xD3: {
        ASValue* r = reg(opcode & 3);
        return r && push(*r);
    }
    case 0xD4:  // setlocal_0 to setlocal_3
    case 0xD5:
    case 0xD6:
    case 0xD7: {
        ASValue* r = reg(opcode & 3);
        if (!r || !need(1)) return false;
        *r = top();
        pop();
        return true;
    }
    case 0xEF:  // debug: u8 type, u30 name, u8 register, u30 extra
        return readU8(operand) && skipU30() && readU8(operand) && skipU30();
    case 0xF0:  // debugline
    case 0xF1:  // debugfile
        return skipU30();
    default:
        return unhandled(opcode);
    }
}

}  // namespace swf
