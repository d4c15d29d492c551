// Error reports of the bindings.

#include <cstdio>
#include <cstring>

#include "platform/tolua/ToluaInternal.h"
#include "platform/tolua/tolua++.h"

// Leaves one string on the stack and returns a pointer into it, so the pointer is good only until
// the caller pops that string.
const char* tolua_typename(lua_State* L, int lo) {
    lo = lua_absindex(L, lo);
    int type = lua_type(L, lo);
    if (type == LUA_TNONE) {
        lua_pushstring(L, "[no object]");
    } else if (type == LUA_TUSERDATA) {
        if (lua_getmetatable(L, lo)) {
            // The metatable itself is the key and is replaced by the class name the registry holds
            // for it.
            lua_rawget(L, LUA_REGISTRYINDEX);
            if (lua_type(L, -1) != LUA_TSTRING) {
                lua_pop(L, 1);
                lua_pushstring(L, "[undefined]");
            }
        } else {
            lua_pushstring(L, "userdata");
        }
    } else if (type == LUA_TTABLE) {
        // A class table reads as "class <name>".
        lua_pushvalue(L, lo);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_type(L, -1) == LUA_TSTRING) {
            lua_pushstring(L, "class ");
            // Puts the prefix beneath the name so that the concatenation reads in order, as in
            // "class Node" for a class registered as Node.
            lua_insert(L, -2);
            lua_concat(L, 2);
        } else {
            lua_pop(L, 1);
            lua_pushstring(L, "table");
        }
    } else {
        lua_pushstring(L, lua_typename(L, type));
    }
    return lua_tostring(L, -1);
}

// A message starting with #f reports an argument and one starting with #v an assigned value; both
// marks are cut off. With index 2, expected type number and a table given, the text is followed by
// "argument #2 is 'table'; 'number' expected."
void tolua_error(lua_State* L, const char* msg, tolua_Error* err) {
    if (msg && msg[0] == '#' && err && (msg[1] == 'f' || msg[1] == 'v')) {
        const char* text = msg + 2;
        const char* expected = err->type ? err->type : "?";
        const char* given = tolua_typename(L, err->index);
        if (msg[1] == 'f') {
            if (err->array)
                luaL_error(L, "%s\n     argument #%d is array of '%s'; array of '%s' expected.\n", text, err->index,
                           given, expected);
            luaL_error(L, "%s\n     argument #%d is '%s'; '%s' expected.\n", text, err->index, given, expected);
        }
        if (err->array)
            luaL_error(L, "%s\n     value is array of '%s'; array of '%s' expected.\n", text, given, expected);
        luaL_error(L, "%s\n     value is '%s'; '%s' expected.\n", text, given, expected);
    }
    // Reached with a marked message only when err is null, so the mark is removed and the plain
    // text raised.
    if (msg && msg[0] == '#' && (msg[1] == 'f' || msg[1] == 'v')) msg += 2;
    luaL_error(L, "%s", msg ? msg : "error");
    // luaL_error does not return; this keeps the compiler's view of noreturn honest.
    lua_error(L);
    __builtin_unreachable();
}

namespace tolua_detail {

void copyMessage(char* buffer, size_t size, const char* text) {
    // With no room even for the terminating zero, nothing is written. Otherwise snprintf cuts the
    // text to size - 1 characters and terminates it.
    if (size == 0) return;
    std::snprintf(buffer, size, "%s", text ? text : "");
}

}  // namespace tolua_detail
