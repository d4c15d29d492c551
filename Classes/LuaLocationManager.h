#pragma once
// Lua module "LocationManager" (start with a function, stop) and the Lua class Location
// that each update hands to that function.

#include <lua.hpp>

// Registers the class Location and the global table "LocationManager".
int luaopen_locationManager(lua_State* L);

// Stops updates and releases the script's function, when they are on (the restart).
void LocationManager_stopAll();
