#pragma once
// The modules every new Lua state is opened with. The list and its order live in
// LuaModules.cpp, one line per step.

#include <lua.hpp>

#include <cstddef>

namespace engine {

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

}  // namespace engine
