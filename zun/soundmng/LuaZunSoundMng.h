#pragma once
// The Lua class ZunSoundMng (no base class, not owned by Lua): ZunSoundMng:sharedMng()
// and the manager's methods. Numbers become integers by truncation toward zero (ids,
// channels, loop, decoder type, limit) or single-precision floats (gains, pitch,
// seconds).

#include <lua.hpp>

// Registers the class in the state; returns 1.
int tolua_Zun_open(lua_State* L);
// The same under the name Lua's loaders expect.
extern "C" int luaopen_Zun(lua_State* L);
