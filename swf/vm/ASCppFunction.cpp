/*
 * Wraps a native function as a script object and provides the "call" method, which runs such an
 * object with another this and the remaining arguments.
 */
#include "swf/vm/ASCppFunction.h"

#include "swf/core/ASEnvironment.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"

namespace swf {

ASCppFunction::ASCppFunction(Player* player, NativeFunction native) : ASFunction(player), m_native(native) {}

ASCppFunction::~ASCppFunction() = default;

bool ASCppFunction::is(int typeId) const { return typeId == AS_C_FUNCTION || ASFunction::is(typeId); }

bool ASCppFunction::getMemberByName(const StringI& name, ASValue* result) {
    if (get_builtin(BUILTIN_CPP_FUNCTION_METHOD, name, result)) return true;
    return ASObject::getMemberByName(name, result);
}

void ASCppFunction::operator()(const FunctionCall& call) {
    if (m_native) m_native(call);
}

void ASCppFunctionCall(const FunctionCall& call) {
    // Without any argument, or on a this that is not a native function, nothing runs and the
    // result stays untouched.
    if (!call.thisPtr || !call.thisPtr->is(AS_C_FUNCTION) || call.nargs < 1) return;
    ASCppFunction* function = static_cast<ASCppFunction*>(call.thisPtr);
    // Keeps the function alive even if the native drops the last other reference to it.
    smart_ptr<ASCppFunction> hold(function);

    ASEnvironment env(call.env ? call.env->getPlayer() : nullptr, 1000);
    // Pushed last to first so that the first argument ends on top. For f.call(o, a, b), b then a
    // are pushed, and the native sees two arguments starting with a.
    for (int i = call.nargs - 1; i >= 1; --i) env.push(call.arg(i));
    const ASValue& first = call.arg(0);
    // A first argument that is not an object gives a null this.
    const ASValue innerThis(first.isObject() ? first.toObject() : nullptr);
    (*function)(FunctionCall(call.result, innerThis.toObject(), &innerThis, &env, call.nargs - 1, env.getTopIndex(),
                             call.name));
}

ASValue nativeFunctionValue(Player* player, NativeFunction native) {
    return ASValue(new ASCppFunction(player, native));
}

}  // namespace swf
