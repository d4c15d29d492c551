/*
 * Both overloads end in the first one, which runs the function with its arguments already on the
 * stack. The named one prepares that stack, looks the method up and restores the stack size
 * afterwards.
 */
#include "swf/core/CallMethod.h"

#include "swf/core/ASEnvironment.h"
#include "swf/vm/ASFunction.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/StaticString.h"

namespace swf {

ASValue call_method(const ASValue& method, ASEnvironment* env, const ASValue& thisValue, int nargs, int firstArg,
                    const char* name) {
    ASValue result;
    if (!name) name = "";
    ASFunction* function = method.toFunction();
    if (!function) {
        if (method.isUndefined())
            logError("error in call_method(): method '%s' is undefined\n", name);
        else
            logError("error in call_method(): method '%s' is not a function\n", name);
        return result;
    }
    // The call may drop the last other reference to the function, so it is held until the call
    // returns.
    smart_ptr<ASFunction> hold(function);
    (*function)(FunctionCall(&result, thisValue.toObject(), &thisValue, env, nargs, firstArg, name));
    return result;
}

ASValue call_method(ASEnvironment* env, ASObject* object, const char* name, const ASValue* args, int nargs) {
    if (!env) return ASValue();
    if (!name) name = "";
    const int stackSize = env->getStackSize();
    // Pushed from last to first: for (a, b) the stack gets b and then a, so getTopIndex() is the
    // index of the first argument.
    for (int i = nargs - 1; i >= 0; --i) env->push(args[i]);

    const StringI methodName(name);
    ASValue method;
    Player* player = env->getPlayer();
    if (player && player->isAS3()) {
        if (object) object->getMemberAt(object->getMemberIndex(methodName), methodName, &method);
    } else {
        method = env->getVariable(methodName, array<WithStackEntry>());
    }

    const ASValue thisValue(object);
    ASValue result = call_method(method, env, thisValue, nargs, env->getTopIndex(), name);
    env->setStackSize(stackSize);
    return result;
}

}  // namespace swf
