// The type table: one metatable per type name, its "const " twin, class inheritance and
// the caches of userdata.

#include <cstring>

#include "platform/tolua/ToluaInternal.h"
#include "platform/tolua/tolua++.h"

namespace tolua_detail {

namespace {

// The prefix test includes the space, so a type called "constant" counts as plain.
bool isConstName(const char* name) { return std::strncmp(name, "const ", 6) == 0; }
// The result points into the argument, so it lives only as long as that string: "const Foo" gives
// "Foo" and "Foo" gives itself.
const char* plainName(const char* name) { return isConstName(name) ? name + 6 : name; }

void pushWeakTable(lua_State* L) {
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
}

// Makes registry[name] a new metatable whose own metatable is the table at parent (an
// absolute index); leaves nothing on the stack.
void newTypeMetatable(lua_State* L, int name, int parent) {
    lua_newtable(L);
    int mt = lua_gettop(L);
    // Both directions are stored. The name finds the metatable, and the metatable finds the name,
    // which derivesFrom and upgradeType read to tell what class a table is.
    lua_pushvalue(L, name);
    lua_pushvalue(L, mt);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, mt);
    lua_pushvalue(L, name);
    lua_rawset(L, LUA_REGISTRYINDEX);
    setClassEvents(L, mt);
    lua_pushvalue(L, parent);
    lua_setmetatable(L, mt);
    lua_pop(L, 1);
}

// Declares plain and "const " + plain when they are new. Method lookups of a const object
// go on to the plain class.
void declarePair(lua_State* L, const char* plain) {
    int top = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kCommonClass);
    // Without the common class the runtime has not been opened in this state, so a type declared
    // early opens it here first.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        tolua_open(L);
        lua_getfield(L, LUA_REGISTRYINDEX, kCommonClass);
    }
    int common = lua_gettop(L);
    lua_pushstring(L, plain);
    int plainKey = lua_gettop(L);
    lua_pushvalue(L, plainKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        newTypeMetatable(L, plainKey, common);
        lua_pushvalue(L, plainKey);
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    int plainMt = lua_gettop(L);
    lua_pushfstring(L, "const %s", plain);
    int constKey = lua_gettop(L);
    lua_pushvalue(L, constKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // The twin's metatable is the plain class, so a lookup runs from "const Foo" to "Foo" and then
    // to the bases of Foo.
    if (!lua_istable(L, -1)) newTypeMetatable(L, constKey, plainMt);
    lua_settop(L, top);
}

void pushConstTwin(lua_State* L, const char* type) {
    lua_pushfstring(L, "const %s", plainName(type));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

}  // namespace

void pushDeclaredMetatable(lua_State* L, const char* type) { lua_getfield(L, LUA_REGISTRYINDEX, type); }

void pushTypeMetatable(lua_State* L, const char* type) {
    lua_getfield(L, LUA_REGISTRYINDEX, type);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    // Either spelling declares both tables, so asking for "const Foo" first also creates "Foo".
    declarePair(L, plainName(type));
    lua_getfield(L, LUA_REGISTRYINDEX, type);
}

bool derivesFrom(lua_State* L, int mt, const char* type) {
    mt = lua_absindex(L, mt);
    bool wantConst = isConstName(type);
    const char* want = plainName(type);
    lua_pushvalue(L, mt);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool constClass = lua_type(L, -1) == LUA_TSTRING && isConstName(lua_tostring(L, -1));
    lua_pop(L, 1);
    // Constness is decided by the starting class alone. The walk below compares plain names, since
    // a const class reaches its plain class and bases through the same chain: "const B" with base
    // A passes for "const A" but not for "A".
    if (constClass && !wantConst) return false;

    lua_pushvalue(L, mt);
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        lua_pushvalue(L, -1);
        lua_rawget(L, LUA_REGISTRYINDEX);
        bool match = lua_type(L, -1) == LUA_TSTRING && std::strcmp(plainName(lua_tostring(L, -1)), want) == 0;
        lua_pop(L, 1);
        if (match) {
            lua_pop(L, 1);
            return true;
        }
        // lua_getmetatable pushes nothing on failure, so just the current table is left for the
        // pop after the loop.
        if (!lua_getmetatable(L, -1)) break;
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return false;
}

void pushUbox(lua_State* L, int mt) {
    mt = lua_absindex(L, mt);
    lua_pushstring(L, kUbox);
    // The raw read sees only this table's own field; the bases are not searched, so a class must
    // carry the cache itself to share it.
    lua_rawget(L, mt);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, kUbox);
}

void pushOwnUbox(lua_State* L, const char* type) {
    pushTypeMetatable(L, type);
    int mt = lua_gettop(L);
    lua_pushstring(L, kUbox);
    lua_rawget(L, mt);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        pushWeakTable(L);
        lua_pushstring(L, kUbox);
        lua_pushvalue(L, -2);
        lua_rawset(L, mt);
        // The twin gets the very same table, so a pointer pushed as const and as plain is looked
        // up in one cache.
        pushConstTwin(L, type);
        lua_pushstring(L, kUbox);
        lua_pushvalue(L, -3);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    lua_remove(L, mt);
}

bool findInHierarchy(lua_State* L, int mt, const char* field) {
    lua_pushvalue(L, lua_absindex(L, mt));
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        lua_pushstring(L, field);
        lua_rawget(L, -2);
        // Only nil continues the walk; a field holding false counts as found.
        if (!lua_isnil(L, -1)) {
            lua_remove(L, -2);
            return true;
        }
        lua_pop(L, 1);
        if (!lua_getmetatable(L, -1)) break;
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return false;
}

void upgradeType(lua_State* L, int ud, int mt) {
    ud = lua_absindex(L, ud);
    mt = lua_absindex(L, mt);
    if (!lua_getmetatable(L, ud)) {
        lua_pushvalue(L, mt);
        lua_setmetatable(L, ud);
        return;
    }
    if (lua_rawequal(L, -1, mt)) {
        lua_pop(L, 1);
        return;
    }
    // The raw read uses the metatable as key and replaces it on the stack with its type name,
    // which stays there while derivesFrom uses the string.
    lua_rawget(L, LUA_REGISTRYINDEX);
    // The class moves only towards a derived one: an A userdata asked for as B, derived from A,
    // becomes B, while a B asked for as A stays B. Likewise "const A" can become "A", but not the
    // reverse.
    bool derived = lua_type(L, -1) == LUA_TSTRING && derivesFrom(L, mt, lua_tostring(L, -1));
    lua_pop(L, 1);
    if (!derived) return;
    lua_pushvalue(L, mt);
    lua_setmetatable(L, ud);
}

}  // namespace tolua_detail

void tolua_usertype(lua_State* L, const char* type) {
    tolua_detail::pushTypeMetatable(L, type);
    lua_pop(L, 1);
}
