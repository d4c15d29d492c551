#pragma once
// A fresh Lua state with the standard libraries, for tests of the script modules.

#include <gmock/gmock.h>
#include <lua.hpp>

#include <string>

class LuaTestState {
public:
    LuaTestState() : L(luaL_newstate()) { luaL_openlibs(L); }
    ~LuaTestState() { lua_close(L); }
    LuaTestState(const LuaTestState&) = delete;
    LuaTestState& operator=(const LuaTestState&) = delete;

    // Runs a chunk; "" on success, else the error message.
    std::string run(const std::string& code) {
        std::string error;
        if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
            error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error without message)";
            lua_pop(L, 1);
        }
        return error;
    }

    // Sets a global to a string of any bytes.
    void setGlobal(const char* name, const std::string& bytes) {
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }

    // The string form of an expression's first value, or "error: <message>".
    std::string value(const std::string& expression) {
        std::string code = "return " + expression;
        if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
            std::string error = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
            lua_pop(L, 1);
            return error;
        }
        size_t length = 0;
        const char* text = luaL_tolstring(L, -1, &length);
        std::string result(text, length);
        lua_pop(L, 2);
        return result;
    }

    lua_State* const L;
};


// Lua's standard argument error; the function's name in it depends on where Lua finds
// the function first, so only the rest is matched.
inline ::testing::Matcher<std::string> isArgumentError(const std::string& argument, const std::string& detail) {
    return ::testing::AllOf(::testing::StartsWith("bad argument " + argument + " to '"), ::testing::EndsWith(detail));
}
