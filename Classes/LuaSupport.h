#pragma once
// The Lua support additions: the variable LuaData of every engine object, and the globals
// functionToString, executeString and simulateClick.

#include <lua.hpp>

// Installs them in a state (called by toluafix_open).
void openLuaSupport(lua_State* L);

// True while the script engine's Lua stack has an open state.
bool isLuaEngineOpen();

// True when id is a handler reference id that functionToString issued in this state: the
// only ids that text from outside (rich-text markup) may name.
bool isFunctionToStringId(lua_State* L, int id);
