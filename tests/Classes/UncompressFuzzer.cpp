// Feeds arbitrary bytes to FilePackage.uncompress, the LZMA container: every input gives
// a string, nil and a code, or nothing (a log line), never a crash.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/LuaFilePackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    // Declared lengths stay under 4 MiB, so that each run is short; the cap itself is
    // covered by the tests.
    if (input.size() >= 9) {
        input[3] = static_cast<char>(input[3] & 0x3F);
        for (int i = 4; i <= 8; ++i) input[i] = 0;
    }
    lua_State* L = luaL_newstate();
    luaopen_filepackage(L);
    lua_getfield(L, -1, "uncompress");
    lua_pushlstring(L, input.data(), input.size());
    if (lua_pcall(L, 1, LUA_MULTRET, 0) != LUA_OK) __builtin_trap();
    lua_close(L);
    return 0;
}
