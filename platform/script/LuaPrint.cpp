/*
 * Collects the string form of each argument in a Lua buffer, turns the buffer into one string on
 * the stack and logs that as a single entry. A call print(1, nil, true) logs 1, nil and true with
 * a tab between neighbours.
 */
#include "platform/script/LuaPrint.h"

#include "platform/engine/Log.h"
#include "platform/tolua/ToluaProtect.h"

namespace engine {

namespace {

// A table, a function, a light userdata and a coroutine give their kind; other values
// their Lua string conversion, or their type name when they have none.
void addStringForm(lua_State* L, luaL_Buffer* buffer, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE: luaL_addstring(buffer, "none"); return;
        case LUA_TNIL: luaL_addstring(buffer, "nil"); return;
        case LUA_TBOOLEAN: luaL_addstring(buffer, lua_toboolean(L, index) ? "true" : "false"); return;
        case LUA_TTABLE: luaL_addstring(buffer, "table"); return;
        case LUA_TFUNCTION: luaL_addstring(buffer, "function"); return;
        case LUA_TLIGHTUSERDATA: luaL_addstring(buffer, "lightuserdata"); return;
        case LUA_TTHREAD: luaL_addstring(buffer, "thread"); return;
        default: break;
    }
    // Only numbers, strings and full userdata get this far. A full userdata converts to null,
    // since lua_tolstring does not consult __tostring, and so prints its type name.
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    if (text)
        luaL_addlstring(buffer, text, length);
    else
        luaL_addstring(buffer, luaL_typename(L, index));
}

int print(lua_State* L) {
    int count = lua_gettop(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    // The indices stay positive because the buffer may keep pieces on top of the stack while it
    // grows, which would change what a negative index refers to.
    for (int i = 1; i <= count; ++i) {
        if (i > 1) luaL_addchar(&buffer, '\t');
        addStringForm(L, &buffer, i);
    }
    luaL_pushresult(&buffer);
    const char* line = lua_tostring(L, -1);
    return tolua_protect(L, "print", [&] {
        printLog("[LUA-print] %s", line);
        return 0;
    });
}

}  // namespace

int installLuaPrint(lua_State* L) {
    lua_register(L, "print", print);
    return 0;
}

}  // namespace engine
