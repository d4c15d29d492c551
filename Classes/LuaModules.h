#pragma once
// The modules every new Lua state of the program is opened with (the script engine's
// delegate, GameScriptHost, opens them). The list and its order live in LuaModules.cpp,
// one line per step.

#include <lua.hpp>

#include <cstddef>

struct LuaModuleStep {
    const char* name;
    // Null while the step's module is not built.
    lua_CFunction open;
};

// Opens every step in order, each in a protected call (an error is logged with the step's
// name and the next step still runs).
void openLuaModules(lua_State* L);

// The steps, in their order.
const LuaModuleStep* luaModuleSteps(size_t* count);
