#pragma once
// The Lua class Downloader (engine binding): defaultDownloader, createTask, createPostTask,
// cancelTask and setOption. Task ids reach scripts as "Poco::Int64" userdata that Lua
// owns; handlers are called with ("successed", body) or ("failed", code).

#include <lua.hpp>

// Registers the classes Downloader and Poco::Int64 in the global module.
int tolua_Downloader_open(lua_State* L);
