/*
 * Adds a searcher to Lua's require that reads a module through FileUtils, lets the delegate refuse
 * it, and compiles it. searchModule does the work under tolua_protect and reports by its return
 * value; searcher alone raises errors.
 */
#include "platform/script/LuaModuleSearcher.h"

#include <memory>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"
#include "platform/script/LuaEngineDelegate.h"
#include "platform/tolua/ToluaProtect.h"

namespace engine {

namespace {

// Negative, so it cannot be mistaken for a count of Lua results.
constexpr int kRaise = -1;

// Leaves the loaded chunk (1), nothing (0), or an error message to raise (kRaise). Its C++
// objects are gone before the caller raises the error.
int searchModule(lua_State* L, const char* name) {
    std::string file = moduleFileName(name);
    FileUtils* files = FileUtils::getInstance();
    unsigned long size = 0;
    std::unique_ptr<unsigned char[]> data(files->getFileData(file.c_str(), "rb", &size));
    if (!data) {
        printLog("can not get file data of %s", file.c_str());
        return 0;
    }
    const char* mode = "bt";
    if (LuaEngineDelegate* delegate = getLuaEngineDelegate()) {
        std::string refusal;
        if (!delegate->acceptModuleFile(name, file, data.get(), size, &mode, &refusal)) {
            data.reset();
            lua_pushstring(L, refusal.c_str());
            return kRaise;
        }
    }
    std::string chunkName = "@" + files->fullPathForFilename(file.c_str());
    int status = luaL_loadbufferx(L, reinterpret_cast<const char*>(data.get()), size, chunkName.c_str(), mode);
    data.reset();
    if (status != LUA_OK) {
        // Reads the compiler's message from the top of the stack and pushes the longer one above
        // it, where lua_error takes it.
        lua_pushfstring(L, "error loading module %s from file %s :\n\t%s", name, file.c_str(), lua_tostring(L, -1));
        return kRaise;
    }
    return 1;
}

int searcher(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    int results = tolua_protect(L, "searcher", [&] { return searchModule(L, name); });
    if (results == kRaise) return lua_error(L);
    return results;
}

}  // namespace

std::string moduleFileName(const char* moduleName) {
    std::string file(moduleName);
    size_t suffix = file.rfind(".lua");
    // Done before the dots are replaced: "game.lua" becomes "game" and then "game.lua", not
    // "game/lua.lua".
    if (suffix != std::string::npos) file.erase(suffix);
    for (char& c : file)
        if (c == '.') c = '/';
    return file + ".lua";
}

int installModuleSearcher(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    if (!lua_istable(L, -1)) return luaL_error(L, "package.searchers is missing");
    int searchers = lua_gettop(L);
    // Moves from the end down so that no entry is overwritten: with four searchers, 4 goes to 5, 3
    // to 4 and 2 to 3, which frees position 2.
    for (int i = static_cast<int>(lua_rawlen(L, searchers)); i >= 2; --i) {
        lua_rawgeti(L, searchers, i);
        lua_rawseti(L, searchers, i + 1);
    }
    lua_pushcfunction(L, searcher);
    lua_rawseti(L, searchers, 2);
    return 0;
}

}  // namespace engine
