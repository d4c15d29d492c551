#pragma once
// The script module "utf8": conversion between UTF-8 strings and strings of UTF-16 code
// units (two bytes each, little-endian), for text the platform hands over in UTF-16.
//
//   utf8.utf8_to_utf16(s)   utf8.utf16_to_utf8(s)   utf8.utf16_char(n)
//
// Each reads its last argument; input the engine's conversion rejects gives "".

struct lua_State;

// Sets the global "utf8" and returns the module table.
int luaopen_utf8(lua_State* L);
