#pragma once
// The global print of the scripts: the string forms of all arguments joined by tabs,
// logged as "[LUA-print] %s".

#include <lua.hpp>

namespace engine {

// Replaces the global print.
int installLuaPrint(lua_State* L);

}  // namespace engine
