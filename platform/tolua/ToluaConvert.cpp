// Conversions between Lua values and C++ values, and objects handed to Lua.

#include "platform/tolua/ToluaInternal.h"
#include "platform/tolua/tolua++.h"

using namespace tolua_detail;

namespace {

bool absent(lua_State* L, int lo) { return lua_type(L, lo) == LUA_TNONE; }

// Gives the address of the object pointer held in a full userdata, so callers can read it or clear
// it. Other values, and userdata too small to hold a pointer, give null.
void** objectSlot(lua_State* L, int lo) {
    if (lua_type(L, lo) != LUA_TUSERDATA || lua_rawlen(L, lo) < sizeof(void*)) return nullptr;
    return static_cast<void**>(lua_touserdata(L, lo));
}

// Pushes the userdata of value as an instance of the class at index mt: the cached one
// (turned into that class when it derives from its present one) or a new one.
void pushCached(lua_State* L, void* value, int mt) {
    pushUbox(L, mt);
    int ubox = lua_gettop(L);
    lua_pushlightuserdata(L, value);
    lua_rawget(L, ubox);
    void** slot = objectSlot(L, -1);
    // A cached userdata counts only while it still holds this object. One whose slot was cleared
    // is passed over, and the new userdata replaces its entry below.
    if (slot && *slot == value) {
        upgradeType(L, -1, mt);
        lua_remove(L, ubox);
        return;
    }
    lua_pop(L, 1);
    slot = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
    *slot = value;
    lua_pushvalue(L, mt);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, value);
    lua_pushvalue(L, -2);
    lua_rawset(L, ubox);
    // Taking the cache table out from below leaves the userdata as the only value added to the
    // stack.
    lua_remove(L, ubox);
}

}  // namespace

lua_Number tolua_tonumber(lua_State* L, int lo, lua_Number def) {
    if (absent(L, lo)) return def;
    return lua_tonumber(L, lo);
}

const char* tolua_tostring(lua_State* L, int lo, const char* def) {
    // Tables and other values with no string form also give def. A returned Lua string is valid
    // only while Lua still holds the value, so keep it on the stack while using the pointer.
    if (absent(L, lo) || lua_isnil(L, lo)) return def;
    const char* s = lua_tostring(L, lo);
    return s ? s : def;
}

std::string tolua_tocppstring(lua_State* L, int lo, const char* def) {
    const char* s = tolua_tostring(L, lo, def);
    return s ? std::string(s) : std::string();
}

int tolua_toboolean(lua_State* L, int lo, int def) {
    if (absent(L, lo)) return def;
    return lua_toboolean(L, lo);
}

void* tolua_tousertype(lua_State* L, int lo, void* def) {
    if (absent(L, lo)) return def;
    void** slot = objectSlot(L, lo);
    // A value that is no object gives null, not def; def is for an absent argument alone. An
    // object released earlier gives null as well, since its slot was cleared.
    return slot ? *slot : nullptr;
}

void* tolua_touserdata(lua_State* L, int lo, void* def) {
    if (absent(L, lo)) return def;
    return lua_touserdata(L, lo);
}

void tolua_pushusertype(lua_State* L, void* value, const char* type) {
    if (!value) {
        lua_pushnil(L);
        return;
    }
    pushTypeMetatable(L, type);
    int mt = lua_gettop(L);
    // A pusher found in the class hierarchy creates the userdata in place of the cache lookup. It
    // receives the address and the type name and must return one value, which is then raised to
    // the requested class if it is a full userdata.
    if (findInHierarchy(L, mt, kPusher)) {
        if (lua_isfunction(L, -1)) {
            lua_pushlightuserdata(L, value);
            lua_pushstring(L, type);
            lua_call(L, 2, 1);
            if (lua_type(L, -1) == LUA_TUSERDATA) upgradeType(L, -1, mt);
            lua_remove(L, mt);
            return;
        }
        lua_pop(L, 1);
    }
    pushCached(L, value, mt);
    lua_remove(L, mt);
}

void tolua_pushusertype_plain(lua_State* L, void* value, const char* type) {
    if (!value) {
        lua_pushnil(L);
        return;
    }
    pushTypeMetatable(L, type);
    int mt = lua_gettop(L);
    pushCached(L, value, mt);
    lua_remove(L, mt);
}

void tolua_pushusertype_and_takeownership(lua_State* L, void* value, const char* type) {
    tolua_pushusertype(L, value, type);
    // For a null value the line above pushed nil, and registration then does nothing.
    tolua_register_gc(L, lua_gettop(L));
}

int tolua_register_gc(lua_State* L, int lo) {
    // Made absolute because the pushes below would shift a negative index.
    lo = lua_absindex(L, lo);
    void** slot = objectSlot(L, lo);
    if (!slot || !*slot || !lua_getmetatable(L, lo)) return 0;
    lua_getfield(L, LUA_REGISTRYINDEX, kGc);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return 0;
    }
    lua_pushlightuserdata(L, *slot);
    // The entry maps the object's address to its metatable. Its presence is what marks the object
    // as owned by Lua, and the collection event deletes nothing without it.
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
    return 1;
}

// Takes an object back from Lua: ownership is dropped first, then the cache entry, then the
// pointer in the userdata. Afterwards the caller holds the object, and a script still using the
// old userdata gets the invalid-self error from tolua_self.
void* tolua_release(lua_State* L, int lo) {
    lo = lua_absindex(L, lo);
    void** slot = objectSlot(L, lo);
    if (!slot || !*slot) return nullptr;
    void* object = *slot;
    lua_getfield(L, LUA_REGISTRYINDEX, kGc);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    if (lua_getmetatable(L, lo)) {
        pushUbox(L, -1);
        lua_pushlightuserdata(L, object);
        lua_rawget(L, -2);
        // The cache entry is removed only if it is this very userdata; another userdata cached for
        // the same address keeps its place.
        bool cached = lua_rawequal(L, -1, lo);
        lua_pop(L, 1);
        if (cached) {
            lua_pushlightuserdata(L, object);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
        lua_pop(L, 2);
    }
    *slot = nullptr;
    return object;
}

void tolua_pushnumber(lua_State* L, lua_Number value) { lua_pushnumber(L, value); }

void tolua_pushstring(lua_State* L, const char* value) {
    if (value)
        lua_pushstring(L, value);
    else
        lua_pushnil(L);
}

void tolua_pushcppstring(lua_State* L, const std::string& value) { lua_pushlstring(L, value.data(), value.size()); }

void tolua_pushboolean(lua_State* L, int value) { lua_pushboolean(L, value); }

void tolua_pushuserdata(lua_State* L, void* value) {
    if (value)
        lua_pushlightuserdata(L, value);
    else
        lua_pushnil(L);
}
