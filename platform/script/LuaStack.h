#pragma once
// The engine's Lua stack: the Lua state with every module of the program, and the ways
// native code runs script code on it: string execution, global functions, and functions
// held by handler reference ids.
//
// The execute contract: the function and its arguments are on top of the stack; when the
// global "__G__TRACKBACK__" is a function it is the message handler (and logs nothing
// here), otherwise an error is logged as "[LUA ERROR] %s". An error yields 0. With one
// result, that result becomes an integer (a number truncated, a boolean 1 or 0, anything
// else 0) and is popped; with all results they stay on the stack and their count is
// returned.

#include <lua.hpp>

#include <cstddef>

#include "platform/engine/Ref.h"

namespace engine {

class LuaStack : public Ref {
public:
    // A stack with an open state; autoreleased.
    static LuaStack* create();
    ~LuaStack() override;

    // Opens a new state with every module, in their order (the script engine's delegate,
    // LuaEngineDelegate.h). False when a state is open already.
    bool open();
    // Closes the state; getLuaState() is null from then on (also while finalizers run).
    void close();
    lua_State* getLuaState() const { return m_state; }

    // Empties the Lua stack.
    void clean();

    void pushInt(int value);
    void pushFloat(float value);
    void pushNumber(double value);
    void pushBoolean(bool value);
    void pushString(const char* value);
    void pushString(const char* value, size_t length);
    void pushNil();
    // An engine object as a userdata of typeName (the same userdata every time).
    void pushObject(Ref* object, const char* typeName);
    // Pushes the function a handler reference id holds. When it holds none: logs
    // "[LUA ERROR] function refid '%d' does not reference a Lua function", pushes nothing
    // and returns false.
    bool pushFunctionByHandler(int handler);

    // Calls the function below its numArgs arguments (the execute contract above).
    int executeFunction(int numArgs, bool oneResult = true);
    // Calls the handler's function with the numArgs arguments on top, with one result;
    // the whole stack is emptied afterwards. 0 when the id holds no function.
    int executeFunctionByHandler(int handler, int numArgs);
    // Loads and executes code with one result.
    int executeString(const char* code);
    // require "name", through string execution.
    int executeScriptFile(const char* name);
    // Calls a global function with no arguments and one result. A global that is no
    // function logs "[LUA ERROR] name '%s' does not represent a Lua function" and yields 0.
    int executeGlobalFunction(const char* name);

    // The same operations on a given state (a coroutine of the stack's state, or a state
    // of a test).
    static int executeFunction(lua_State* L, int numArgs, bool oneResult);
    static int executeString(lua_State* L, const char* code);
    static bool pushFunctionByHandler(lua_State* L, int handler);

private:
    LuaStack() = default;

    lua_State* m_state = nullptr;
};

}  // namespace engine
