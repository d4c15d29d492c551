/*
 * Gives scripts access to the TrackerManager singleton. A script fetches the instance with
 * getInstance and calls the tracking methods on it; each one checks its arguments and forwards to
 * the C++ method of the same name. Methods without arguments go through track, and the two that
 * take a number convert it themselves.
 */
#include "Classes/LuaTrackerManager.h"

#include "Classes/TrackerManager.h"
#include "platform/tolua/ToluaBinding.h"

namespace {

constexpr const char* kType = "TrackerManager";

// TrackerManager:getInstance(): the instance, not owned by Lua.
int TrackerManager_getInstance(lua_State* L) {
    ToluaArgs(L, "getInstance").classTable(kType).end(2).check();
    // Pushed without ownership, so collecting the userdata leaves the singleton alive.
    tolua_pushusertype(L, TrackerManager::getInstance(), kType);
    return 1;
}

// The methods without an argument share this shape.
int track(lua_State* L, const char* function, void (TrackerManager::*method)()) {
    // Only self is allowed: a call with a dot instead of a colon has no object at index 1 and
    // fails here.
    ToluaArgs(L, function).self(kType).end(2).check();
    (tolua_self<TrackerManager>(L, function)->*method)();
    return 0;
}

int TrackerManager_TrackRegistration(lua_State* L) {
    return track(L, "TrackRegistration", &TrackerManager::TrackRegistration);
}

int TrackerManager_TrackNewbieguide(lua_State* L) {
    return track(L, "TrackNewbieguide", &TrackerManager::TrackNewbieguide);
}

// tracker:TrackRevenue(amount): the amount as a float.
int TrackerManager_TrackRevenue(lua_State* L) {
    ToluaArgs(L, "TrackRevenue").self(kType).number(2).end(3).check();
    tolua_self<TrackerManager>(L, "TrackRevenue")->TrackRevenue(tolua_tofloat(L, 2, 0));
    return 0;
}

// tracker:TrackPurchaseTimes(count): truncated; negative or NaN counts give 0.
int TrackerManager_TrackPurchaseTimes(lua_State* L) {
    ToluaArgs(L, "TrackPurchaseTimes").self(kType).number(2).end(3).check();
    // For example, 2.9 is passed on as 2 and -1 as 0.
    tolua_self<TrackerManager>(L, "TrackPurchaseTimes")->TrackPurchaseTimes(tolua_touint(L, 2, 0));
    return 0;
}

}  // namespace

int tolua_TrackerManager_open(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "CSingleton");
    tolua_usertype(L, kType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // Declared before TrackerManager, which names it as its base. Neither class gets a collector,
    // so Lua has no means of deleting the instance.
    tolua_cclass(L, "CSingleton", "CSingleton", "", nullptr);
    tolua_cclass(L, kType, kType, "CSingleton", nullptr);
    tolua_beginmodule(L, kType);
    tolua_function(L, "getInstance", TrackerManager_getInstance);
    tolua_function(L, "TrackRegistration", TrackerManager_TrackRegistration);
    tolua_function(L, "TrackNewbieguide", TrackerManager_TrackNewbieguide);
    tolua_function(L, "TrackRevenue", TrackerManager_TrackRevenue);
    tolua_function(L, "TrackPurchaseTimes", TrackerManager_TrackPurchaseTimes);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
