#pragma once
// The Lua classes SceneObject (create, load, get, getNamedByIndex, getNodeByIndex,
// getNamedCount, getAllCount, and on the class InitNodeLoaderLibrary, registerLuaClassEx,
// clearLuaClass) and StructBuilderNodeReturn (read-only node and name).

#include <lua.hpp>

int tolua_SceneObject_open(lua_State* L);
