#pragma once
// The script module "xml": a tolerant XML reader that turns a document into nested Lua
// tables in one call, and the matching entity encoder.
//
//   xml.eval(text)      -> the element tables left open at the end (normally one: the root)
//   xml.load(name)      -> the same for a file of the resource store (by bare name)
//   xml.encode(text)    -> text with the registered codes and bytes >= 128 encoded
//   xml.registerCode(decoded, encoded)
//
// An element table holds its tag at [0], its attributes by name and its content (child
// tables and decoded text pieces) at 1, 2, ...; its metatable has __index = the global
// "xml" and __tostring = xml.str, both looked up when eval runs.

struct lua_State;

// Sets the global "xml" and returns the module table.
int luaopen_LuaXML_lib(lua_State* L);
