// Argument tests of the bindings.

#include <cstring>

#include "platform/tolua/ToluaInternal.h"
#include "platform/tolua/tolua++.h"

namespace {

bool absent(lua_State* L, int lo) { return lua_type(L, lo) == LUA_TNONE; }

// Returns 0 so that a test can fail in one statement. Only the type pointer is stored, so the text
// must stay alive until the error is reported.
int fail(tolua_Error* err, int lo, const char* type) {
    if (err) {
        err->index = lo;
        err->array = 0;
        err->type = type;
    }
    return 0;
}

}  // namespace

int tolua_isnumber(lua_State* L, int lo, int def, tolua_Error* err) {
    if (def && absent(L, lo)) return 1;
    // Numeric strings such as "12" pass as well, as lua_isnumber accepts what converts to a
    // number; nil does not.
    if (lua_isnumber(L, lo)) return 1;
    return fail(err, lo, "number");
}

int tolua_isstring(lua_State* L, int lo, int def, tolua_Error* err) {
    if (def && absent(L, lo)) return 1;
    // Numbers pass because Lua converts them to strings; nil passes and is later read as the
    // default by tolua_tostring.
    if (lua_isnil(L, lo) || lua_isstring(L, lo)) return 1;
    return fail(err, lo, "string");
}

int tolua_isboolean(lua_State* L, int lo, int def, tolua_Error* err) {
    if (def && absent(L, lo)) return 1;
    if (lua_isnil(L, lo) || lua_isboolean(L, lo)) return 1;
    return fail(err, lo, "boolean");
}

int tolua_istable(lua_State* L, int lo, int def, tolua_Error* err) {
    if (def && absent(L, lo)) return 1;
    if (lua_istable(L, lo)) return 1;
    return fail(err, lo, "table");
}

int tolua_isuserdata(lua_State* L, int lo, int def, tolua_Error* err) {
    if (def && absent(L, lo)) return 1;
    if (lua_isnil(L, lo) || lua_isuserdata(L, lo)) return 1;
    return fail(err, lo, "userdata");
}

int tolua_isusertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
    if (def && absent(L, lo)) return 1;
    if (lua_isnil(L, lo)) return 1;
    // Light userdata is refused, as it carries no class of its own. The metatable is popped before
    // the result is used, so the stack is balanced either way.
    if (lua_type(L, lo) == LUA_TUSERDATA && lua_getmetatable(L, lo)) {
        bool fits = tolua_detail::derivesFrom(L, -1, type);
        lua_pop(L, 1);
        if (fits) return 1;
    }
    return fail(err, lo, type);
}

int tolua_isusertable(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
    if (def && absent(L, lo)) return 1;
    if (lua_istable(L, lo)) {
        // The registry maps a class table to its name. The name must match exactly, so unlike
        // tolua_isusertype this refuses the table of a derived class.
        lua_pushvalue(L, lo);
        lua_rawget(L, LUA_REGISTRYINDEX);
        bool fits = lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), type) == 0;
        lua_pop(L, 1);
        if (fits) return 1;
    }
    return fail(err, lo, type);
}

int tolua_isnoobj(lua_State* L, int lo, tolua_Error* err) {
    // An explicit nil counts as an argument and fails here.
    if (absent(L, lo)) return 1;
    return fail(err, lo, "[no object]");
}

int tolua_isvaluenil(lua_State* L, int lo, tolua_Error* err) {
    // Here 1 means that nil was found, and err is filled in that case, the reverse of the other
    // tests. An absent value gives 0 and is left to the type test that follows.
    if (absent(L, lo)) return 0;
    if (!lua_isnil(L, lo)) return 0;
    fail(err, lo, "[not nil]");
    return 1;
}
