// The metamethods of classes and modules: member lookup through the class hierarchy and
// variables, the per-object peer table for fields scripts add, calls of class tables and
// the collection of Lua-owned objects.

#include "platform/tolua/ToluaInternal.h"

namespace tolua_detail {

namespace {

// Looks for key in the ".get" or ".set" tables along the hierarchy that starts at the
// table at index start; pushes the function found.
bool findAccessor(lua_State* L, int start, const char* which) {
    lua_pushvalue(L, start);
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        lua_pushstring(L, which);
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (lua_isfunction(L, -1)) {
                lua_replace(L, -3);
                lua_pop(L, 1);
                return true;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (!lua_getmetatable(L, -1)) break;
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return false;
}

// Where the lookups of the value at 1 start: a userdata's class, or a class table itself.
bool pushLookupStart(lua_State* L) {
    if (lua_type(L, 1) == LUA_TTABLE) {
        lua_pushvalue(L, 1);
        return true;
    }
    return lua_getmetatable(L, 1) != 0;
}

int readOnlyError(lua_State* L) {
    return luaL_error(L, "attempt to assign the read-only variable '%s'", lua_tostring(L, 2));
}

// obj[key]: the object's peer table, then each class up the hierarchy: its members, then
// its variables.
int indexEvent(lua_State* L) {
    int type = lua_type(L, 1);
    if (type != LUA_TUSERDATA && type != LUA_TTABLE) return 0;
    if (type == LUA_TUSERDATA) {
        lua_getuservalue(L, 1);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1)) return 1;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    if (!pushLookupStart(L)) return 0;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
        lua_pushstring(L, kGet);
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (lua_isfunction(L, -1)) {
                lua_pushvalue(L, 1);
                lua_call(L, 1, 1);
                return 1;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (!lua_getmetatable(L, -1)) break;
        lua_remove(L, -2);
    }
    return 0;
}

// obj[key] = value: a variable's setter; otherwise a userdata keeps the field in its peer
// table and a class table takes it as a member.
int newindexEvent(lua_State* L) {
    int type = lua_type(L, 1);
    if (pushLookupStart(L)) {
        int start = lua_gettop(L);
        if (findAccessor(L, start, kSet)) {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 3);
            lua_call(L, 2, 0);
            return 0;
        }
        if (findAccessor(L, start, kGet)) return readOnlyError(L);
        lua_settop(L, 3);
    }
    if (type == LUA_TTABLE) {
        lua_rawset(L, 1);
        return 0;
    }
    if (type != LUA_TUSERDATA) return luaL_error(L, "attempt to index a %s value", luaL_typename(L, 1));
    lua_getuservalue(L, 1);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setuservalue(L, 1);
    }
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    return 0;
}

// Class(...) runs the class's ".call" member with the class table and the arguments.
int callEvent(lua_State* L) {
    if (lua_istable(L, 1)) {
        lua_pushstring(L, kCall);
        lua_rawget(L, 1);
        if (lua_isfunction(L, -1)) {
            lua_insert(L, 1);
            lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
            return lua_gettop(L);
        }
        lua_pop(L, 1);
    }
    return luaL_error(L, "attempt to call a %s value", luaL_typename(L, 1));
}

// A collected userdata whose object Lua owns: the entry leaves "tolua_gc" first, so the
// collector runs once, and the userdata is left holding null.
int gcEvent(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_rawlen(L, 1) < sizeof(void*)) return 0;
    void** slot = static_cast<void**>(lua_touserdata(L, 1));
    void* object = *slot;
    if (!object) return 0;
    lua_getfield(L, LUA_REGISTRYINDEX, kGc);
    if (!lua_istable(L, -1)) return 0;
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    bool owned = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!owned) return 0;
    lua_pushlightuserdata(L, object);
    lua_pushnil(L);
    lua_rawset(L, -3);
    if (lua_getmetatable(L, 1) && findInHierarchy(L, -1, kCollector) && lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 0);
    }
    *slot = nullptr;
    return 0;
}

int moduleIndexEvent(lua_State* L) {
    lua_pushstring(L, kGet);
    lua_rawget(L, 1);
    if (!lua_istable(L, -1)) return 0;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1)) return 0;
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

int moduleNewindexEvent(lua_State* L) {
    if (findAccessor(L, 1, kSet)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    if (findAccessor(L, 1, kGet)) return readOnlyError(L);
    lua_rawset(L, 1);
    return 0;
}

void setField(lua_State* L, int table, const char* name, lua_CFunction f) {
    lua_pushstring(L, name);
    lua_pushcfunction(L, f);
    lua_rawset(L, table);
}

}  // namespace

void setClassEvents(lua_State* L, int mt) {
    mt = lua_absindex(L, mt);
    setField(L, mt, "__index", indexEvent);
    setField(L, mt, "__newindex", newindexEvent);
    setField(L, mt, "__call", callEvent);
    setField(L, mt, "__gc", gcEvent);
}

void setModuleEvents(lua_State* L, int mt) {
    mt = lua_absindex(L, mt);
    setField(L, mt, "__index", moduleIndexEvent);
    setField(L, mt, "__newindex", moduleNewindexEvent);
}

}  // namespace tolua_detail
