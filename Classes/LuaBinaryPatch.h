#pragma once
// The Lua globals bsdiff(old, new, patch) and bspatch(old, new, patch) over the binary
// patch functions. Each returns 0; a failure raises a Lua error carrying the message the
// function logged (for example "Corrupt patch"), so the game goes on.

struct lua_State;

// Registers both globals; returns the global table.
int luaopen_bsdiff(lua_State* L);
