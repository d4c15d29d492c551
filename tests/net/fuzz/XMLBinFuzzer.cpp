// Fuzzes the binary table reader (NetStream.loadXMLBin) over outside input, in the script
// engine's own state: every input either loads or raises a Lua error, and the state lives on.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "net/lua/XMLBinLoader.h"
#include "platform/engine/ScriptEngine.h"
#include "Classes/GameScriptHost.h"
#include "platform/script/LuaEngine.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
};

int load(lua_State* L) {
    auto* input = static_cast<Input*>(lua_touserdata(L, 1));
    return loadXMLBinData(L, input->data, input->size, "fuzz.bin");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::LuaEngine* lua = [] {
        GameScriptHost::install();
        engine::LuaEngine* e = engine::LuaEngine::defaultEngine();
        engine::ScriptEngineManager::getInstance()->setScriptEngine(e);
        return e;
    }();
    lua_State* L = lua->getLuaState();
    Input input{data, size};
    lua_pushcfunction(L, load);
    lua_pushlightuserdata(L, &input);
    lua_pcall(L, 1, 1, 0);
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);  // what the input made goes now: no leak false alarms
    return 0;
}
