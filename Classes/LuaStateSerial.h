#pragma once
// Which Lua state a handler reference id belongs to. A state closed by the in-process
// restart and the one opened after it may share an address, so a state is told by a
// serial number kept in its registry, given on first request and never reused.

#include <lua.hpp>

#include <cstdint>

// The serial of L (0 for null).
uint64_t luaStateSerial(lua_State* L);

// The script engine's open state, or null.
lua_State* currentLuaState();
