/*
 * Calls and releases Lua functions that native code knows only by reference id. Both operations
 * first ask state() for the engine's current Lua state and do nothing without one; call() then
 * pushes the function and its arguments and runs them through the engine.
 */
#include "net/lua/LuaHandlerBridge.h"

#include <lua.hpp>

#include "Classes/tolua_fix.h"
#include "platform/script/LuaEngine.h"
#include "platform/script/LuaStack.h"

namespace {

class LuaHandlerBridge : public ScriptHandlerBridge {
public:
    bool call(lua_State* lua, int handler, const std::vector<Arg>& args) override {
        lua_State* L = state(lua);
        if (!L) return false;
        int top = lua_gettop(L);
        toluafix_get_function_by_refid(L, handler);
        // An id that resolves to no function is reported as false, with the pushed value dropped.
        if (!lua_isfunction(L, -1)) {
            lua_settop(L, top);
            return false;
        }
        for (const Arg& a : args) {
            switch (a.type) {
                case Arg::Integer: lua_pushinteger(L, static_cast<lua_Integer>(a.integer)); break;
                // The explicit size keeps zero bytes inside a body.
                case Arg::String: lua_pushlstring(L, a.bytes ? a.bytes : "", a.size); break;
                case Arg::Pointer: lua_pushlightuserdata(L, a.pointer); break;
            }
        }
        engine::LuaStack::executeFunction(L, static_cast<int>(args.size()), true);
        lua_settop(L, top);
        return true;
    }

    void release(lua_State* lua, int handler) override {
        if (lua_State* L = state(lua)) toluafix_remove_function_by_refid(L, handler);
    }

private:
    // The engine's open state; a handler of another (closed) state resolves nowhere.
    static lua_State* state(lua_State* lua) {
        engine::LuaEngine* engine = engine::LuaEngine::currentEngine();
        lua_State* current = engine ? engine->getLuaState() : nullptr;
        // A null lua means whichever state the engine has now.
        if (!current || (lua && lua != current)) return nullptr;
        return current;
    }
};

}  // namespace

void installLuaHandlerBridge() {
    // Static, so the installed pointer stays valid; repeated calls install the same object.
    static LuaHandlerBridge bridge;
    ScriptHandlerBridge::install(&bridge);
}
