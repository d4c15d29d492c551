// A print of the Lua stack for debugging.

#include <cstdio>

#include "Classes/tolua_fix.h"

void toluafix_stack_dump(lua_State* L, const char* label) {
    int top = lua_gettop(L);
    std::printf("Total [%d] in lua stack: %s\n", top, label ? label : "");
    // Negative indices count down from the top: three values print as -1, -2, -3, and an empty
    // stack skips the loop.
    for (int i = -1; i >= -top; --i) {
        // The type is read first because lua_tostring would turn a number into a string in its
        // slot.
        int type = lua_type(L, i);
        switch (type) {
            case LUA_TNUMBER: std::printf("  [%02d] number %g\n", i, lua_tonumber(L, i)); break;
            case LUA_TSTRING: std::printf("  [%02d] string %s\n", i, lua_tostring(L, i)); break;
            case LUA_TBOOLEAN: std::printf("  [%02d] boolean %s\n", i, lua_toboolean(L, i) ? "true" : "false"); break;
            default: std::printf("  [%02d] %s\n", i, lua_typename(L, type)); break;
        }
    }
    std::printf("\n");
}
