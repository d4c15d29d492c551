#pragma once
// Runs a chunk of Lua text for a test. Header-only: only tests that link Lua include it.

#include <lua.hpp>

#include <string>

namespace testsupport {

// "" on success, else the error message without the position Lua puts in front of errors
// raised on the chunk's first line. The stack is emptied either way.
inline std::string runLuaChunk(lua_State* L, const std::string& code) {
    int status = luaL_dostring(L, code.c_str());
    std::string message = status == LUA_OK ? "" : lua_tostring(L, -1);
    lua_settop(L, 0);
    std::string where = "[string \"" + code + "\"]:1: ";
    if (message.compare(0, where.size(), where) == 0) message.erase(0, where.size());
    return message;
}

}  // namespace testsupport
