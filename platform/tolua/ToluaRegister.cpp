// Registration of modules, classes, functions, variables and constants. The context of a
// registration is the table on top of the stack.

#include "platform/tolua/ToluaInternal.h"
#include "platform/tolua/tolua++.h"

using namespace tolua_detail;

namespace {

// Every function the runtime registers runs inside tolua_protect, so a C++ exception of a
// binding ends as a Lua error naming the function. Upvalues: the C function, its name.
int protectedCall(lua_State* L) {
    auto function = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
    const char* name = lua_tostring(L, lua_upvalueindex(2));
    return tolua_protect(L, name, [&] { return function(L); });
}

void pushProtected(lua_State* L, lua_CFunction function, const char* name) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(function));
    lua_pushstring(L, name);
    lua_pushcclosure(L, protectedCall, 2);
}

// Pushes the sub-table field of the table at index t, creating it when missing.
void pushSubTable(lua_State* L, int t, const char* field) {
    t = lua_absindex(L, t);
    lua_pushstring(L, field);
    lua_rawget(L, t);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, field);
    lua_pushvalue(L, -2);
    lua_rawset(L, t);
}

}  // namespace

void tolua_module(lua_State* L, const char* name, int hasvar) {
    int parent = lua_gettop(L);
    if (name)
        pushSubTable(L, parent, name);
    else
        lua_pushglobaltable(L);
    if (hasvar) {
        if (lua_getmetatable(L, -1)) {
            lua_pop(L, 1);
        } else {
            lua_newtable(L);
            setModuleEvents(L, lua_gettop(L));
            lua_setmetatable(L, -2);
        }
    }
    lua_settop(L, parent);
}

void tolua_beginmodule(lua_State* L, const char* name) {
    if (!name) {
        lua_pushglobaltable(L);
        return;
    }
    lua_pushstring(L, name);
    lua_rawget(L, -2);
}

void tolua_endmodule(lua_State* L) { lua_pop(L, 1); }

void tolua_cclass(lua_State* L, const char* lname, const char* type, const char* base, lua_CFunction col) {
    int module = lua_gettop(L);
    pushTypeMetatable(L, type);
    int mt = lua_gettop(L);
    lua_pushfstring(L, "const %s", type);
    lua_rawget(L, LUA_REGISTRYINDEX);
    int constMt = lua_gettop(L);

    // The base is the class table's own metatable; a class without one ends at the common
    // class, which answers calls of class tables. A hierarchy shares its root's cache.
    if (base && *base) {
        pushTypeMetatable(L, base);
        lua_setmetatable(L, mt);
        pushOwnUbox(L, base);
    } else {
        lua_getfield(L, LUA_REGISTRYINDEX, kCommonClass);
        lua_setmetatable(L, mt);
        pushOwnUbox(L, type);
    }
    int ubox = lua_gettop(L);
    for (int table : {mt, constMt}) {
        if (!lua_istable(L, table)) continue;
        lua_pushstring(L, kUbox);
        lua_pushvalue(L, ubox);
        lua_rawset(L, table);
    }
    if (col) {
        lua_pushstring(L, kCollector);
        pushProtected(L, col, kCollector);
        lua_rawset(L, mt);
    }
    lua_pushstring(L, lname);
    lua_pushvalue(L, mt);
    lua_rawset(L, module);
    lua_settop(L, module);
}

void tolua_function(lua_State* L, const char* name, lua_CFunction func) {
    lua_pushstring(L, name);
    pushProtected(L, func, name);
    lua_rawset(L, -3);
}

void tolua_variable(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set) {
    int current = lua_gettop(L);
    pushSubTable(L, current, kGet);
    lua_pushstring(L, name);
    pushProtected(L, get, name);
    lua_rawset(L, -3);
    if (set) {
        pushSubTable(L, current, kSet);
        lua_pushstring(L, name);
        pushProtected(L, set, name);
        lua_rawset(L, -3);
    }
    lua_settop(L, current);
}

void tolua_constant(lua_State* L, const char* name, lua_Number value) {
    lua_pushstring(L, name);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}
