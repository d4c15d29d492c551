// The interpreter's calls and constructions: CallFunction, CallMethod, NewObject and
// NewMethod. Arguments stay on the stack below the count and the callee, argument 0
// nearest the top, and are read in place; the argument count comes from the movie and is
// kept to the values the stack really holds. After a call the stack is put back to its
// size before it, whatever the callee left, and the action's operands give way to the
// result.

#include <cstring>

#include "swf/core/ASObject.h"
#include "swf/core/CallMethod.h"
#include "swf/core/Character.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/StaticString.h"
#include "swf/vm/ASFunction.h"
#include "swf/vm/ActionRun.h"

namespace swf {

namespace {

void stamp(Player* player, ASObject* object) {
    if (player && object) object->setEpoch(player->getEpoch());
}

bool isConstructor(const ASObject* object) {
    return object && (object->is(AS_C_FUNCTION) || object->is(AS_S_FUNCTION));
}

// Replaces the `consumed` values of the action (operands and arguments) by the result.
void replaceOperands(ActionRun& run, int depth, int consumed, ASValue& result) {
    settleValue(result);
    run.env->setStackSize(depth - consumed);
    run.env->push(result);
}

// A fresh object of a script constructor, the way new makes one: the prototype it gets
// from the constructor redirects to the object, then the constructor runs on it.
smart_ptr<ASObject> constructWithScript(ActionRun& run, const ASValue& constructor, int nargs, int firstArg,
                                        const char* name) {
    smart_ptr<ASObject> object(new ASObject(run.player));
    ASObject* prototype = object->createProto(constructor);
    prototype->setInstance(object.get_ptr());
    call_method(constructor, run.env, ASValue(object.get_ptr()), nargs, firstArg, name);
    return object;
}

}  // namespace

void doCallFunction(ActionRun& run) {
    run.require(2);
    const int depth = run.stackSize();
    const int nargs = run.takeCount(run.top(1), depth - 2);
    const int firstArg = depth - 3;
    ASValue function;
    ASValue thisValue(nullptr);
    String name;
    bool targetChanged = false;
    smart_ptr<Character> savedTarget;

    if (run.top(0).isString()) {
        name = run.top(0).toString();
        int withIndex = -1;
        function = run.env->getVariable(name, run.withStack, &withIndex);
        settleValue(function);
        if (withIndex != -1 && withIndex < run.withStack.size()) {
            savedTarget = run.env->get_target();
            targetChanged = true;
            ASObject* scope = run.withStack[withIndex].m_object.get_ptr();
            if (scope && scope->is(AS_CHARACTER)) run.env->setTarget(static_cast<Character*>(scope));
        }
        ASObject* object = function.toObject();
        ASValue constructor;
        if (object && object->getCtor(&constructor)) {
            smart_ptr<ASObject> hold(object);
            const bool isSuper = name == "super";
            if (isSuper) thisValue.setObject(object);
            function = constructor;
            if (isSuper) object->createProto(function);
        }
        if (!function.isFunction()) logError("error in call_function: '%s' is not a function\n", name.c_str());
    } else {
        function = run.top(0);
    }

    ASValue result = call_method(function, run.env, thisValue, nargs, firstArg, name.c_str());
    replaceOperands(run, depth, nargs + 2, result);
    if (targetChanged) run.env->setTarget(savedTarget.get_ptr());
}

void doCallMethod(ActionRun& run) {
    run.require(3);
    const int depth = run.stackSize();
    const int nargs = run.takeCount(run.top(2), depth - 3);
    const int firstArg = depth - 4;
    const ASValue nameValue(run.top(0));
    const ASValue owner(run.top(1));
    String name;
    if (nameValue.isString()) name = nameValue.toString();

    ASValue result;
    ASValue method;
    if (owner.getMember(name, &method)) {
        settleValue(method);
        result = call_method(method, run.env, owner, nargs, firstArg, name.c_str());
    } else if (!nameValue.isUndefined() && name.length() > 0) {
        logError("error: can't find method %s\n", name.c_str());
    } else if (ASObject* object = owner.toObject()) {
        // No name: the object itself is called, or, for a prototype made by new, its
        // constructor on it (super()).
        smart_ptr<ASObject> hold(object);
        const ASValue self(object);
        ASValue constructor;
        if (object->is(AS_FUNCTION)) {
            result = call_method(owner, run.env, self, nargs, firstArg, "");
        } else if (object->getInstance()) {
            if (object->getCtor(&constructor)) {
                object->createProto(constructor);
                result = call_method(constructor, run.env, self, nargs, firstArg, "");
            }
        } else {
            logError("error: call_method can't call constructor 0x%p.%s\n", static_cast<void*>(object), name.c_str());
        }
    } else {
        run.fault(FAULT_NOT_OBJECT, "error: CallMethod at %d without a method name on a value that is no object\n",
                  run.pc);
    }
    replaceOperands(run, depth, nargs + 3, result);
}

void doNewObject(ActionRun& run) {
    run.require(2);
    const int depth = run.stackSize();
    const int nargs = run.takeCount(run.top(1), depth - 2);
    const int firstArg = depth - 3;
    String buffer;
    const String className(run.top(0).toString(buffer));

    ASValue constructor = run.env->getVariable(className, run.withStack);
    settleValue(constructor);
    ASObject* function = constructor.toObject();
    ASValue result;
    if (function && function->is(AS_C_FUNCTION)) {
        const ASValue nullThis(nullptr);
        (*static_cast<ASFunction*>(function))(
            FunctionCall(&result, nullptr, &nullThis, run.env, nargs, firstArg, "new"));
    } else if (function && function->is(AS_S_FUNCTION)) {
        smart_ptr<ASObject> object = constructWithScript(run, constructor, nargs, firstArg, className.c_str());
        object->setCtor(constructor);
        result.setObject(object.get_ptr());
    } else {
        logError("can't create object with unknown class '%s'\n", className.c_str());
    }
    stamp(run.player, result.toObject());
    replaceOperands(run, depth, nargs + 2, result);
}

void doNewMethod(ActionRun& run) {
    run.require(3);
    const int depth = run.stackSize();
    const int nargs = run.takeCount(run.top(2), depth - 3);
    const int firstArg = depth - 4;
    const ASValue nameValue(run.top(0));
    smart_ptr<ASObject> owner(run.top(1).toObject());

    ASValue constructor;
    if (isConstructor(nameValue.toObject())) {
        constructor = nameValue;
    } else if (owner) {
        String buffer;
        ASValue member;
        if (owner->getMember(asStringI(nameValue.toString(buffer)), &member)) {
            settleValue(member);
            if (isConstructor(member.toObject())) constructor = member;
        }
    }

    ASValue result(nullptr);
    if (ASObject* function = constructor.toObject()) {
        if (function->is(AS_C_FUNCTION)) {
            const ASValue made = call_method(constructor, run.env, ASValue(nullptr), nargs, firstArg, "???");
            if (made.isObject()) result.setObject(made.toObject());
        } else {
            result.setObject(constructWithScript(run, constructor, nargs, firstArg, "???").get_ptr());
        }
    }
    stamp(run.player, result.toObject());
    replaceOperands(run, depth, nargs + 3, result);
}

}  // namespace swf
