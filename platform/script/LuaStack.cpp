/*
 * Runs script code on a Lua state and reports the outcome to native callers as an integer. Source
 * strings, module names, global functions and handler ids all end up as a function on the stack,
 * which the static executeFunction calls in protected mode. The instance methods share m_state;
 * without a state, pushes do nothing and executions return 0. Callers of executeFunction push the
 * function and then its arguments, while callers of executeFunctionByHandler push the arguments
 * alone.
 */
#include "platform/script/LuaStack.h"

#include <climits>
#include <cmath>
#include <string>

#include "Classes/tolua_fix.h"
#include "platform/engine/Log.h"
#include "platform/script/LuaEngineDelegate.h"

namespace engine {

namespace {

constexpr const char* kTraceback = "__G__TRACKBACK__";

// The one-result conversion: a number truncated toward zero, a boolean 1 or 0, anything
// else 0.
int resultToInt(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER: {
            double n = lua_tonumber(L, index);
            // NaN compares false with both limits below, so it would otherwise reach the cast,
            // which is undefined for NaN and for values outside int. 2.9 gives 2, -2.9 gives -2
            // and 3e9 gives INT_MAX.
            if (std::isnan(n)) return 0;
            if (n >= static_cast<double>(INT_MAX)) return INT_MAX;
            if (n <= static_cast<double>(INT_MIN)) return INT_MIN;
            return static_cast<int>(n);
        }
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) ? 1 : 0;
        // Numeric strings land here too: the result "5" gives 0, because the type is tested before
        // anything is converted.
        default:
            return 0;
    }
}

void logLuaError(lua_State* L, int index) {
    const char* message = lua_tostring(L, index);
    if (message)
        printLog("[LUA ERROR] %s", message);
    else
        printLog("[LUA ERROR] (error object is a %s value)", luaL_typename(L, index));
}

// The source text that requires a module: require "name", the name quoted as Lua reads it.
std::string requireSource(const char* name) {
    std::string code = "require \"";
    // Unescaped, a quote would end the literal early, a backslash would start an escape and a raw
    // line break would be a syntax error. The name a"b becomes require "a\"b".
    for (const char* p = name; *p; ++p) {
        switch (*p) {
            case '"': code += "\\\""; break;
            case '\\': code += "\\\\"; break;
            case '\n': code += "\\n"; break;
            case '\r': code += "\\r"; break;
            default: code += *p;
        }
    }
    code += "\"";
    return code;
}

}  // namespace

LuaStack* LuaStack::create() {
    auto* stack = new LuaStack;
    stack->open();
    stack->autorelease();
    return stack;
}

LuaStack::~LuaStack() { close(); }

bool LuaStack::open() {
    if (m_state) return false;
    lua_State* L = luaL_newstate();
    if (!L) {
        printLog("[LUA ERROR] cannot create a Lua state");
        return false;
    }
    // Set before the modules are opened, so getLuaState already returns the new state to code that
    // runs during opening.
    m_state = L;
    if (LuaEngineDelegate* delegate = getLuaEngineDelegate())
        delegate->openLuaState(L);
    else
        openEngineModules(L);
    return true;
}

void LuaStack::close() {
    lua_State* L = m_state;
    if (!L) return;
    // Cleared first: objects that die while the finalizers run must not call back into
    // the closing state.
    m_state = nullptr;
    lua_close(L);
}

void LuaStack::clean() {
    if (m_state) lua_settop(m_state, 0);
}

void LuaStack::pushInt(int value) {
    if (m_state) lua_pushinteger(m_state, value);
}

void LuaStack::pushFloat(float value) {
    if (m_state) lua_pushnumber(m_state, value);
}

void LuaStack::pushNumber(double value) {
    if (m_state) lua_pushnumber(m_state, value);
}

void LuaStack::pushBoolean(bool value) {
    if (m_state) lua_pushboolean(m_state, value);
}

void LuaStack::pushString(const char* value) {
    // A null value becomes nil, so it still takes up one argument position.
    if (m_state) tolua_pushstring(m_state, value);
}

void LuaStack::pushString(const char* value, size_t length) {
    if (m_state) lua_pushlstring(m_state, value, length);
}

void LuaStack::pushNil() {
    if (m_state) lua_pushnil(m_state);
}

void LuaStack::pushObject(Ref* object, const char* typeName) {
    if (m_state) toluafix_pushusertype_object(m_state, object, typeName);
}

bool LuaStack::pushFunctionByHandler(int handler) { return m_state && pushFunctionByHandler(m_state, handler); }

bool LuaStack::pushFunctionByHandler(lua_State* L, int handler) {
    toluafix_get_function_by_refid(L, handler);
    if (lua_isfunction(L, -1)) return true;
    printLog("[LUA ERROR] function refid '%d' does not reference a Lua function", handler);
    lua_pop(L, 1);
    return false;
}

int LuaStack::executeFunction(int numArgs, bool oneResult) {
    return m_state ? executeFunction(m_state, numArgs, oneResult) : 0;
}

int LuaStack::executeFunction(lua_State* L, int numArgs, bool oneResult) {
    // With f, a, b as the whole stack and numArgs 2, the top is 3 and f is found at 1.
    int function = lua_gettop(L) - numArgs;
    if (numArgs < 0 || function < 1 || !lua_isfunction(L, function)) {
        printLog("[LUA ERROR] value at stack [%d] is not function", -(numArgs + 1));
        // The bad value and its arguments are dropped only if that slot exists; with fewer values
        // than numArgs + 1 the stack is left alone.
        if (numArgs >= 0 && function >= 1) lua_settop(L, function - 1);
        return 0;
    }
    int handler = 0;
    lua_getglobal(L, kTraceback);
    if (lua_isfunction(L, -1)) {
        // The handler goes below the function because lua_pcall removes the function and its
        // arguments, and the handler's index must stay valid throughout. In the example the
        // handler takes 1 and f moves to 2.
        lua_insert(L, function);
        handler = function++;
    } else {
        lua_pop(L, 1);
    }
    int base = function - 1;
    int status = lua_pcall(L, numArgs, oneResult ? 1 : LUA_MULTRET, handler);
    if (status != LUA_OK) {
        if (!handler) logLuaError(L, -1);
        lua_settop(L, handler ? handler - 1 : base);
        return 0;
    }
    if (oneResult) {
        int result = resultToInt(L, -1);
        lua_settop(L, handler ? handler - 1 : base);
        return result;
    }
    if (handler) {
        // The handler still lies beneath the results, so removing it shifts them down by one and
        // base has to follow. Three results at 2 to 4 end up at 1 to 3, and the count is 3 - 0.
        lua_remove(L, handler);
        --base;
    }
    return lua_gettop(L) - base;
}

int LuaStack::executeFunctionByHandler(int handler, int numArgs) {
    if (!m_state) return 0;
    int result = 0;
    if (pushFunctionByHandler(m_state, handler)) {
        // The function was pushed on top of its arguments; this moves it beneath them, turning a,
        // b, f into f, a, b.
        if (numArgs > 0) lua_insert(m_state, -(numArgs + 1));
        result = executeFunction(m_state, numArgs, true);
    }
    lua_settop(m_state, 0);
    return result;
}

int LuaStack::executeString(const char* code) { return m_state ? executeString(m_state, code) : 0; }

int LuaStack::executeString(lua_State* L, const char* code) {
    // Null code runs as an empty chunk. It returns nothing, so lua_pcall supplies nil for the one
    // result and the call yields 0.
    if (luaL_loadstring(L, code ? code : "") != LUA_OK) {
        logLuaError(L, -1);
        lua_pop(L, 1);
        return 0;
    }
    return executeFunction(L, 0, true);
}

int LuaStack::executeScriptFile(const char* name) {
    if (!m_state || !name) return 0;
    // The chunk has no return statement, so the module's own value is dropped. Going through
    // require also means that a module already loaded is not run again.
    std::string code = requireSource(name);
    return executeString(m_state, code.c_str());
}

int LuaStack::executeGlobalFunction(const char* name) {
    if (!m_state || !name) return 0;
    lua_getglobal(m_state, name);
    if (!lua_isfunction(m_state, -1)) {
        printLog("[LUA ERROR] name '%s' does not represent a Lua function", name);
        lua_pop(m_state, 1);
        return 0;
    }
    return executeFunction(m_state, 0, true);
}

}  // namespace engine
