#pragma once
// Lua module "NetStream": typed message bodies for scripts. A stream is a light userdata
// holding a NetStream pointer (no metatable, no finaliser); streams made by new and by
// readValue with type 12 belong to the script, which frees them with delete; a message
// handler's body belongs to the client and lives only during the call. Every function
// takes only a live stream (see LiveStreams): any other pointer is the Lua error
// "invalid NetStream", and so is delete on a body.
//
// Every function takes its arguments from the top of the stack, so it expects exactly
// the arguments it lists; a function with no stated result returns its last argument.
//
// Value type codes: 1 bool, 2 u8, 3 i8, 4 i16, 5 u16, 6 i32, 7 u32 (read as a signed
// 32-bit value), 8 float, 9 i64 (as a number), 10 string, 11 double, 12 compressed
// sub-stream (read only), 13 i64 as 16 lowercase hexadecimal digits.

#include <lua.hpp>

class NetStream;

// The live stream at index; a missing pointer is the argument error "is not a NetStream"
// on argument arg, one that is not live the error "invalid NetStream".
NetStream* checkNetStream(lua_State* L, int index, int arg);

// Registers the global table NetStream.
int luaopen_netstream(lua_State* L);

// Prints a Lua stack to standard output (a debugging aid).
void StackDump(lua_State* L);
