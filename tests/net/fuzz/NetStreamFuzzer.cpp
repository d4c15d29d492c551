// Reads an outside body through the Lua module NetStream the way a message handler does:
// the first bytes choose the value types, the rest is the stream. Every read gives a value
// or a Lua error (sub-streams included), and nothing reads past the body.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "net/lua/LuaNetStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t types = data[0] % 16;
    if (size < 1 + types) return 0;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaopen_netstream(L);
    lua_settop(L, 0);
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), types);
    lua_setglobal(L, "types");
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1 + types), size - 1 - types);
    lua_setglobal(L, "body");
    const char* script =
        // new() takes a numeric string as a capacity, not as bytes; message bodies never
        // come through new(), so such bodies are left out.
        "if tonumber(body) then return end "
        "local s = NetStream.new(body) "
        "local subs = {} "
        "for i = 1, #types do "
        "  local code = types:byte(i) % 14 "
        "  local ok, v = pcall(NetStream.readValue, s, code) "
        "  if ok and code == 12 then subs[#subs + 1] = v "
        "    pcall(NetStream.readValue, v, 10) pcall(NetStream.getReadData, v) end "
        "end "
        "assert(NetStream.getReadSize(s) >= 0) "
        "for _, sub in ipairs(subs) do NetStream.delete(sub) end "
        "NetStream.delete(s)";
    if (luaL_dostring(L, script) != LUA_OK) __builtin_trap();
    lua_close(L);
    return 0;
}
