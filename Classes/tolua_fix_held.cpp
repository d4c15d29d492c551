// Objects that are no engine objects, handed to scripts and ended by native code: the
// userdata of each is recorded when it is pushed and left holding null when it ends.

#include "Classes/ToluaFixTables.h"
#include "Classes/tolua_fix.h"

using namespace toluafix;

namespace {

// Pushes the held-object table, made on first use (the modules that hold types open
// before toluafix_open). Its values are weak: a userdata no script keeps is collected as
// usual.
void pushHeldTable(lua_State* L) {
    pushTable(L, kHeld);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kHeld);
}

// The runtime's pusher for held hierarchies: the object's userdata as the cache gives it,
// recorded under the object's address.
int pushHeldObject(lua_State* L) {
    void* object = lua_touserdata(L, 1);
    tolua_pushusertype_plain(L, object, lua_tostring(L, 2));
    if (lua_type(L, -1) == LUA_TUSERDATA) toluafix_hold_object(L, -1, object);
    return 1;
}

}  // namespace

void toluafix_hold_object(lua_State* L, int lo, const void* object) {
    lo = lua_absindex(L, lo);
    pushHeldTable(L);
    lua_pushvalue(L, lo);
    lua_rawsetp(L, -2, object);
    lua_pop(L, 1);
}

void toluafix_hold_type(lua_State* L, const char* type) {
    tolua_usertype(L, type);
    luaL_getmetatable(L, type);
    lua_pushstring(L, ".push");
    lua_pushcfunction(L, pushHeldObject);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

int toluafix_remove_held_object(lua_State* L, const void* object) {
    if (!object) return -1;
    int top = lua_gettop(L);
    pushTable(L, kHeld);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return -1;
    }
    int held = lua_gettop(L);
    lua_rawgetp(L, held, object);
    int result = -1;
    if (lua_type(L, -1) == LUA_TUSERDATA && lua_rawlen(L, -1) >= sizeof(void*) &&
        *static_cast<void**>(lua_touserdata(L, -1)) == object) {
        // Out of the runtime's cache and its collector list too; the userdata holds null.
        tolua_release(L, -1);
        result = 0;
    }
    lua_pushnil(L);
    lua_rawsetp(L, held, object);
    lua_settop(L, top);
    return result;
}
