/*
 * Keeps handler slots up to date and runs their Lua functions on the engine's stack, first pushing
 * the reporting object when there is one.
 */
#include "ui/lua/ScriptHandlerCall.h"

#include "platform/engine/ScriptEngine.h"
#include "platform/script/LuaEngine.h"
#include "platform/script/LuaStack.h"

namespace {
engine::LuaStack* openStack() {
    engine::LuaEngine* engine = engine::LuaEngine::currentEngine();
    return engine && engine->getLuaState() ? engine->getLuaStack() : nullptr;
}
}  // namespace

// The new handler must be a reference of its own: passing the slot's current value would release
// it and then keep it.
void replaceScriptHandler(int& slot, int handler) {
    engine::releaseScriptHandler(slot);
    slot = handler;
}

int callScriptHandler(int handler) {
    engine::LuaStack* stack = openStack();
    return stack ? stack->executeFunctionByHandler(handler, 0) : 0;
}

int callScriptHandler(int handler, engine::Ref* object, const char* typeName) {
    engine::LuaStack* stack = openStack();
    if (!stack) return 0;
    stack->pushObject(object, typeName);
    // The 1 counts the object pushed just above as the handler's argument; the two have to change
    // together.
    return stack->executeFunctionByHandler(handler, 1);
}
