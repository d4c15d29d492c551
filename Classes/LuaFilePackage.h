#pragma once
// Lua module "FilePackage": the scripts' view of the resource store (queries, raw reads,
// manifest entries, scrambling, LZMA containers and whole-file loads).

#include <lua.hpp>

// Registers the global table "FilePackage"; returns it.
int luaopen_filepackage(lua_State* L);
