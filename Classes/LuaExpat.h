#pragma once
// Lua module "expat": event-driven XML parsing with script callbacks for element starts
// (with an attribute table), element ends and text; a callback returning exactly one true
// value stops the callbacks of that parse.

#include <lua.hpp>

// Registers the global table "expat" (load, eval); returns it.
int luaopen_expat(lua_State* L);
