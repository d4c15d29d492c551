// Feeds arbitrary bytes to the expat module's eval with all three callbacks, in the
// script engine's own state: every input parses or gives nil and a message.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "Classes/LuaExpat.h"
#include "platform/engine/ScriptEngine.h"
#include "Classes/GameScriptHost.h"
#include "platform/script/LuaEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* L = [] {
        GameScriptHost::install();
        engine::LuaEngine* lua = engine::LuaEngine::defaultEngine();
        engine::ScriptEngineManager::getInstance()->setScriptEngine(lua);
        lua_State* state = lua->getLuaState();
        luaopen_expat(state);
        lua_setglobal(state, "fuzzexpat");
        luaL_dostring(state,
                      "function fuzzEval(text) local n = 0 "
                      "local function count(...) n = n + select('#', ...) end "
                      "fuzzexpat.eval(text, count, count, count) return n end");
        return state;
    }();
    lua_settop(L, 0);
    lua_getglobal(L, "fuzzEval");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) __builtin_trap();
    lua_settop(L, 0);
    return 0;
}
