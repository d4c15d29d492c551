// Opening the handler-reference tables, and the handler references themselves.

#include "Classes/tolua_fix.h"

#include <climits>

#include "Classes/LuaSupport.h"
#include "Classes/ToluaFixTables.h"
#include "platform/engine/Log.h"

using namespace toluafix;

namespace {

// The last handler reference id of the process; never reset.
int s_lastFunctionRefId = 0;

// The runtime's pusher for engine objects: every push of an engine type goes through the
// object table.
int pushEngineObject(lua_State* L) {
    // Slot 1 carries the object's pointer and slot 2 its type name.
    auto* object = static_cast<engine::Ref*>(lua_touserdata(L, 1));
    toluafix_pushusertype_object(L, object, lua_tostring(L, 2));
    return 1;
}

}  // namespace

int toluafix_open(lua_State* L) {
    tolua_open(L);
    // Each setfield pops its new table, leaving the stack level. A second call for the same state
    // would replace the tables with empty ones.
    for (const char* key : {kObjects, kTypes, kLuaData, kFunctions}) {
        lua_newtable(L);
        lua_setfield(L, LUA_REGISTRYINDEX, key);
    }
    // The type is registered first so that its metatable exists to be fetched; the raw set then
    // stores the pusher without running a metamethod.
    tolua_usertype(L, "Ref");
    luaL_getmetatable(L, "Ref");
    lua_pushstring(L, ".push");
    lua_pushcfunction(L, pushEngineObject);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    openLuaSupport(L);
    return 0;
}

int toluafix_ref_function(lua_State* L, int lo, int) {
    if (!lua_isfunction(L, lo)) return 0;
    // Stopping here keeps ids from overflowing and from being used twice.
    if (s_lastFunctionRefId == INT_MAX) {
        engine::printLog("[LUA ERROR] no handler reference id is left");
        return 0;
    }
    // Made absolute before the table is pushed: a relative -1 would afterwards name the table
    // instead of the function.
    lo = lua_absindex(L, lo);
    pushTable(L, kFunctions);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    // The id is taken only once the table is known to exist, so a failed call uses none up.
    int id = ++s_lastFunctionRefId;
    lua_pushvalue(L, lo);
    lua_rawseti(L, -2, id);
    lua_pop(L, 1);
    return id;
}

void toluafix_get_function_by_refid(lua_State* L, int refid) {
    pushTable(L, kFunctions);
    if (!lua_istable(L, -1)) return;  // the nil stays as the answer
    lua_rawgeti(L, -1, refid);
    // Takes the table out from under the result, so the stack grows by exactly one value.
    lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State* L, int refid) {
    pushTable(L, kFunctions);
    if (lua_istable(L, -1)) {
        // Storing nil erases the entry, which lets the function be collected once nothing else
        // refers to it.
        lua_pushnil(L);
        lua_rawseti(L, -2, refid);
    }
    lua_pop(L, 1);
}

int toluafix_isfunction(lua_State* L, int lo, const char*, int, tolua_Error* err) {
    if (lua_type(L, lo) != LUA_TNONE && lua_isfunction(L, lo)) return 1;
    if (err) *err = tolua_Error{lo, 0, "[not function]"};
    return 0;
}

void toluafix_push_ref_function(lua_State* L, const int* refid, const char*) {
    if (!refid) {
        lua_pushnil(L);
        return;
    }
    toluafix_get_function_by_refid(L, *refid);
}
