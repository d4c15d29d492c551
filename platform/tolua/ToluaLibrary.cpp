// Opening the runtime in a Lua state, and the script module "tolua".

#include "platform/tolua/ToluaInternal.h"
#include "platform/tolua/tolua++.h"

using namespace tolua_detail;

namespace {

void** objectSlot(lua_State* L, int lo) {
    if (lua_type(L, lo) != LUA_TUSERDATA || lua_rawlen(L, lo) < sizeof(void*)) return nullptr;
    return static_cast<void**>(lua_touserdata(L, lo));
}

// tolua.type(value): the type name of a value as error reports give it.
int typeOf(lua_State* L) {
    luaL_checkany(L, 1);
    tolua_typename(L, 1);
    return 1;
}

// tolua.cast(object, type): the same object as an instance of type.
int cast(lua_State* L) {
    void* object = tolua_tousertype(L, 1, nullptr);
    const char* type = luaL_optstring(L, 2, nullptr);
    if (!object || !type) {
        lua_pushnil(L);
        return 1;
    }
    tolua_pushusertype(L, object, type);
    return 1;
}

// tolua.isnull(value): true for nil and for an object that is no more.
int isNull(lua_State* L) {
    void** slot = objectSlot(L, 1);
    lua_pushboolean(L, lua_isnoneornil(L, 1) || (slot && !*slot));
    return 1;
}

int takeOwnership(lua_State* L) {
    lua_pushboolean(L, tolua_register_gc(L, 1));
    return 1;
}

int releaseOwnership(lua_State* L) {
    void** slot = objectSlot(L, 1);
    if (!slot || !*slot) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kGc);
    lua_pushlightuserdata(L, *slot);
    lua_rawget(L, -2);
    bool owned = !lua_isnil(L, -1);
    lua_pop(L, 1);
    lua_pushlightuserdata(L, *slot);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pushboolean(L, owned);
    return 1;
}

// tolua.setpeer(object, table or nil) and tolua.getpeer(object): the table that holds the
// fields scripts store on an object.
int setPeer(lua_State* L) {
    luaL_checktype(L, 1, LUA_TUSERDATA);
    if (lua_isnoneornil(L, 2)) {
        lua_settop(L, 1);
        lua_pushnil(L);
    } else {
        luaL_checktype(L, 2, LUA_TTABLE);
        lua_settop(L, 2);
    }
    lua_setuservalue(L, 1);
    return 0;
}

int getPeer(lua_State* L) {
    luaL_checktype(L, 1, LUA_TUSERDATA);
    lua_getuservalue(L, 1);
    return 1;
}

const luaL_Reg kToluaModule[] = {
    {"type", typeOf},
    {"cast", cast},
    {"isnull", isNull},
    {"takeownership", takeOwnership},
    {"releaseownership", releaseOwnership},
    {"setpeer", setPeer},
    {"getpeer", getPeer},
    {nullptr, nullptr},
};

}  // namespace

void tolua_open(lua_State* L) {
    int top = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kOpened);
    bool opened = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (opened) return;
    lua_pushboolean(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kOpened);

    // The global cache of userdata by pointer; weak values, so a userdata that scripts no
    // longer hold can be collected.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kUbox);

    // Pointers of the objects Lua owns.
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kGc);

    // The metatable of every class table without a base.
    lua_newtable(L);
    setClassEvents(L, lua_gettop(L));
    lua_pushstring(L, "__gc");
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_setfield(L, LUA_REGISTRYINDEX, kCommonClass);

    luaL_newlib(L, kToluaModule);
    lua_setglobal(L, "tolua");
    lua_settop(L, top);
}
