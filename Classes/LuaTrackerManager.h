#pragma once
// The Lua class TrackerManager (getInstance, TrackRegistration, TrackNewbieguide,
// TrackRevenue, TrackPurchaseTimes), declared with the empty base class CSingleton.

#include <lua.hpp>

int tolua_TrackerManager_open(lua_State* L);
