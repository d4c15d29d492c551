/*
 * Keeps the process-wide delegate pointer, supplies the hooks' defaults, which accept each module
 * file and ignore engine events, and opens the engine's own modules.
 */
#include "platform/script/LuaEngineDelegate.h"

#include "platform/script/EngineBinding.h"
#include "platform/script/LuaModuleSearcher.h"
#include "platform/script/LuaPrint.h"

namespace engine {

namespace {

LuaEngineDelegate* s_delegate = nullptr;

}  // namespace

LuaEngineDelegate::~LuaEngineDelegate() = default;

bool LuaEngineDelegate::acceptModuleFile(const char*, const std::string&, const unsigned char*, size_t,
                                         const char**, std::string*) {
    return true;
}

void LuaEngineDelegate::engineCreated(LuaEngine*) {}

void LuaEngineDelegate::engineDestroyed(LuaEngine*) {}

void setLuaEngineDelegate(LuaEngineDelegate* delegate) { s_delegate = delegate; }

LuaEngineDelegate* getLuaEngineDelegate() { return s_delegate; }

void openEngineModules(lua_State* L) {
    luaL_openlibs(L);
    tolua_Engine_open(L);
    installLuaPrint(L);
    installModuleSearcher(L);
    // Empties the whole stack, including the tables installModuleSearcher leaves on it and
    // anything the caller had there.
    lua_settop(L, 0);
}

}  // namespace engine
