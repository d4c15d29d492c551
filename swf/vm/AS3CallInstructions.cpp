// The call and construction instructions. Each moves its receiver (or callee) and its
// arguments off the operand stack into an environment of its own, argument 0 on top, and
// calls through call_method. Only callpropvoid looks at an exception its callee left in
// that environment; after every other call it is dropped with the environment.

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/TypeIds.h"
#include "swf/vm/AS3Interpreter.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/ASClassManager.h"
#include "swf/vm/AbcDef.h"

namespace swf {

bool AS3Interpreter::readCall(int& multinameIndex, int& argc, bool withName) {
    if (withName && !readU30(multinameIndex)) return false;
    if (!readU30(argc)) return false;
    if (argc < 0) return fault("an argument count past the operand stack");
    return need(static_cast<long long>(argc) + 1);
}

bool AS3Interpreter::superCall(int opcode) {
    int name = 0;
    int argc = 0;
    switch (opcode) {
    case 0x04:  // getsuper: the object
        if (!readU30(name) || !need(1)) return false;
        break;
    case 0x05:  // setsuper: the object and the value
        if (!readU30(name) || !need(2)) return false;
        argc = 1;
        break;
    case 0x49:  // constructsuper
        if (!readCall(name, argc, false)) return false;
        break;
    default:  // callsuper, callsupervoid
        if (!readCall(name, argc, true)) return false;
        break;
    }
    ASEnvironment call(m_player, argc + 1);
    ASValue receiver;
    AS3Function::prepareCall(receiver, call, m_stack, argc);
    // Whatever the name, the method reached is the one the running method overrides.
    ASValue result;
    if (ASFunction* overridden = m_method.getOverriddenMethod()) {
        const char* called = opcode == 0x49 ? "constructor" : nameOf(name).c_str();
        result = call_method(ASValue(overridden), &call, receiver, argc, call.getTopIndex(), called);
    }
    if (opcode == 0x04 || opcode == 0x45) return push(result);
    return true;
}

bool AS3Interpreter::construct() {
    int argc = 0;
    int unused = 0;
    if (!readCall(unused, argc, false)) return false;
    ASEnvironment call(m_player, argc + 1);
    ASValue callee;
    AS3Function::prepareCall(callee, call, m_stack, argc);
    ASObject* object = callee.toObject();
    if (!object || !object->is(AS_CLASS)) return push(ASValue());

    ASClass* cls = static_cast<ASClass*>(object);
    if (!cls->isInitialized()) cls->initialize();
    const ASValue instance(cls->newOp(m_player));
    if (ASObject* made = instance.toObject()) {
        cls->initializeInstance(made);
        // The constructor's result is dropped: the instance is what construct gives.
        call_method(ASValue(cls->getConstructor()), &call, instance, argc, call.getTopIndex(), "constructor");
    }
    return push(instance);
}

bool AS3Interpreter::callProperty(bool keepResult) {
    int name = 0;
    int argc = 0;
    if (!readCall(name, argc, true)) return false;
    const String& text = nameOf(name);
    ASEnvironment call(m_player, argc + 1);
    ASValue receiver;
    AS3Function::prepareCall(receiver, call, m_stack, argc);
    ASValue function;
    m_method.getProperty(receiver, globalOf(name), text, &function, false);

    if (keepResult && m_manager) {
        // Calling a class that is not primitive is a cast of the first argument.
        ASClass* cls = m_manager->findClass(m_block.getMultiNamespace(name), text, false);
        if (cls && function.toObject() == cls && !cls->isPrimitive()) {
            ASValue argument = argc > 0 ? call.top(0) : ASValue();
            return push(m_method.isInstanceOf(argument, cls) ? argument : ASValue(nullptr));
        }
    }

    // A class whose package has a function of the class's name too (the top level's int)
    // is called as that function: int(3.9) is 3, while new int, casts and types keep the
    // class.
    if (ASObject* object = function.toObject()) {
        if (object->is(AS_CLASS)) {
            ASClass* cls = static_cast<ASClass*>(object);
            ASPackage* package = cls->getPackage();
            ASValue packaged;
            if (package && package->findFunction(cls->getName(), &packaged)) function = packaged;
        }
    }

    const ASValue result = call_method(function, &call, receiver, argc, call.getTopIndex(), text.c_str());
    if (keepResult) return push(result);
    return catchPending(call);
}

bool AS3Interpreter::catchPending(ASEnvironment& call) {
    ASValue& pending = call.getPendingValue();
    if (pending.isUndefined()) return true;
    ASValue exception = pending;
    pending.setUndefined();
    const int target = m_method.getExceptionTarget(exception, m_pos, m_stack, m_env);
    if (target < 0) return false;
    m_scopes.resize(0);
    return jumpTo(target);
}

bool AS3Interpreter::constructProperty() {
    int name = 0;
    int argc = 0;
    if (!readCall(name, argc, true)) return false;
    const String& text = nameOf(name);
    ASEnvironment call(m_player, argc + 1);
    ASValue receiver;
    AS3Function::prepareCall(receiver, call, m_stack, argc);

    ASValue constructor;
    m_method.getProperty(receiver, globalOf(name), text, &constructor, false);
    const String& package = m_block.getMultiNamespace(name);
    if (!constructor.isFunction()) {
        AS3Function* initialiser = m_block.getClassConstructor(package, text);
        if (!initialiser) return push(ASValue());
        constructor.setObject(initialiser);
    }
    const ASValue instance(m_block.createObject(package, text));
    const ASValue result = call_method(constructor, &call, instance, argc, call.getTopIndex(), "constructor");
    return push(result.isUndefined() ? instance : result);
}

}  // namespace swf
