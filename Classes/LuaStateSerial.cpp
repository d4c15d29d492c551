#include "Classes/LuaStateSerial.h"

#include "platform/script/LuaEngine.h"

namespace {

const char kSerialKey = 0;  // its address keys the registry entry
uint64_t s_lastSerial = 0;

}  // namespace

uint64_t luaStateSerial(lua_State* L) {
    if (!L) return 0;
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kSerialKey);
    uint64_t serial = 0;
    if (lua_type(L, -1) == LUA_TUSERDATA) serial = *static_cast<uint64_t*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (serial != 0) return serial;
    serial = ++s_lastSerial;
    // A full userdata holds all 64 bits whatever the build's number type.
    *static_cast<uint64_t*>(lua_newuserdata(L, sizeof(uint64_t))) = serial;
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kSerialKey);
    return serial;
}

lua_State* currentLuaState() {
    engine::LuaEngine* luaEngine = engine::LuaEngine::currentEngine();
    return luaEngine ? luaEngine->getLuaState() : nullptr;
}
