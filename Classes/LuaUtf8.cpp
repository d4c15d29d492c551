/*
 * Converts between UTF-8 and UTF-16 for scripts, with UTF-16 held in Lua strings as two bytes per
 * unit, low byte first. luaopen_utf8 publishes the functions as the global table utf8.
 */
#include "Classes/LuaUtf8.h"

#include <lua.hpp>

#include <string>

#include "Classes/Utf16String.h"

namespace {

// The last argument is the one converted; with none, the argument error names #1.
int lastArgument(lua_State* L) {
    // Taking the last argument lets utf8.f(s) and utf8:f(s) both work, as the colon only adds the
    // table in front.
    int top = lua_gettop(L);
    return top > 0 ? top : 1;
}

void pushUnits(lua_State* L, const Utf16String& units) {
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (unsigned short unit : units) {
        // Low byte first: unit 0x20AC becomes the bytes AC 20.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    lua_pushlstring(L, bytes.data(), bytes.size());
}

void pushUtf8(lua_State* L, const char* bytes, size_t length) {
    Utf16String units;
    units.reserve(length / 2);
    // An odd final byte is ignored: with length 5 the loop reads the pairs at 0 and 2.
    for (size_t i = 0; i + 1 < length; i += 2) {
        // The unsigned casts prevent sign extension, so AC 20 gives 0x00AC | 0x2000 = 0x20AC.
        units += static_cast<unsigned short>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    std::string text = utf16_to_utf8(units);
    lua_pushlstring(L, text.data(), text.size());
}

int utf8ToUtf16(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, lastArgument(L), &length);
    pushUnits(L, utf8_to_utf16(std::string(text, length)));
    return 1;
}

int utf16ToUtf8(lua_State* L) {
    size_t length = 0;
    const char* bytes = luaL_checklstring(L, lastArgument(L), &length);
    pushUtf8(L, bytes, length);
    return 1;
}

int utf16Char(lua_State* L) {
    lua_Integer n = luaL_checkinteger(L, lastArgument(L));
    // Keeps the low 16 bits: 0x120AC gives 0x20AC, and -1 gives 0xFFFF.
    unsigned unit = static_cast<unsigned>(static_cast<unsigned long long>(n) & 0xFFFF);
    char bytes[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    // The explicit length is needed because a byte may be zero, as in 41 00.
    lua_pushlstring(L, bytes, 2);
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"utf8_to_utf16", utf8ToUtf16},
    {"utf16_to_utf8", utf16ToUtf8},
    {"utf16_char", utf16Char},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_utf8(lua_State* L) {
    luaL_newlib(L, kFunctions);
    // lua_setglobal pops one copy; the other is the return value.
    lua_pushvalue(L, -1);
    lua_setglobal(L, "utf8");
    return 1;
}
