#include "Classes/LuaBinaryPatch.h"

#include <lua.hpp>

#include <string>
#include <vector>

#include "Classes/BinaryPatch.h"

namespace {

typedef int (*PatchEntry)(int argc, const char* argv[], std::string* failure);

// Calls the entry with {program, every argument as a string}. The argument checks raise
// before any C++ object exists, and the error is raised after they are gone (Lua errors
// unwind with longjmp).
int callEntry(lua_State* L, const char* program, PatchEntry entry) {
    int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) luaL_checkstring(L, i);
    int result;
    {
        std::vector<const char*> argv;
        argv.reserve(static_cast<size_t>(count) + 1);
        argv.push_back(program);
        for (int i = 1; i <= count; ++i) argv.push_back(lua_tostring(L, i));
        std::string failure;
        result = entry(count + 1, argv.data(), &failure);
        if (result != 0) lua_pushlstring(L, failure.data(), failure.size());
    }
    if (result != 0) return lua_error(L);
    lua_pushinteger(L, result);
    return 1;
}

int luaBsdiff(lua_State* L) { return callEntry(L, "bsdiff", bsdiff); }
int luaBspatch(lua_State* L) { return callEntry(L, "bspatch", bspatch); }

}  // namespace

int luaopen_bsdiff(lua_State* L) {
    lua_register(L, "bsdiff", luaBsdiff);
    lua_register(L, "bspatch", luaBspatch);
    lua_pushglobaltable(L);
    return 1;
}
