#pragma once
// The Lua module "swf": the Flash player's classes and constants for scripts. Its value
// classes are Lua's (ASValue, swf.Point, swf.Rect, swf.Color, collected with their
// userdata); the player's objects stay the player's: a userdata never owns one and reads
// null once it is destroyed, and while a script's userdata of a display object or event
// lives, or a script's ASValue holds an object, that object is pinned against the
// player's collector. Opened once per Lua state, fifth in the module order.

#include <lua.hpp>

int tolua_Swf_open(lua_State* L);
// The same, for a Lua require; the system itself does not call it.
extern "C" int luaopen_Swf(lua_State* L);
