/*
 * Exposes the native downloader to scripts through tolua. Each binding has ToluaArgs check the
 * argument types, then converts the arguments and forwards to the Downloader taken from argument
 * 1; defaultDownloader takes no such object and pushes the singleton. Script callbacks become
 * integer reference ids before a task is created, and the task's id goes back to the script, which
 * hands it to cancelTask. tolua_Downloader_open comes before all of this, since it installs the
 * handler bridge and registers the classes.
 */
#include "net/lua/LuaDownloader.h"

#include <Poco/Types.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "Classes/tolua_fix.h"
#include "net/Downloader.h"
#include "net/lua/LuaHandlerBridge.h"
#include "platform/tolua/ToluaBinding.h"

namespace {

constexpr const char* kInt64 = "Poco::Int64";

// Byte positions and sizes: whole numbers from 0 to 2^53, the integers a Lua number holds
// exactly. Anything else (negative, fractional, larger, NaN) raises an argument error;
// an absent argument is 0.
int64_t checkBytePosition(lua_State* L, int index) {
    const lua_Number kLargest = 9007199254740992.0;  // 2^53
    lua_Number value = luaL_optnumber(L, index, 0);
    // NaN fails every comparison, so the negated test catches it along with -1 and 1.5, ahead of a
    // cast that is undefined for it.
    if (!(value >= 0 && value <= kLargest && std::floor(value) == value))
        luaL_argerror(L, index, "a whole number from 0 to 2^53 expected");
    return static_cast<int64_t>(value);
}

// Downloader:defaultDownloader()
int Downloader_defaultDownloader(lua_State* L) {
    ToluaArgs(L, "defaultDownloader").classTable("Downloader").end(2).check();
    tolua_pushusertype(L, Downloader::getSingletonPtr(), "Downloader");
    return 1;
}

// downloader:createTask(url, handler[, spare, startPos, dataSize]) -> id, url
int Downloader_createTask(lua_State* L) {
    ToluaArgs(L, "createTask")
        .self("Downloader")
        .string(2)
        .function(3)
        .number(4, true)
        .number(5, true)
        .number(6, true)
        .end(7)
        .check();
    Downloader* self = tolua_self<Downloader>(L, "createTask");
    const char* url = tolua_tostring(L, 2, "");
    int spare = tolua_toint(L, 4, 0);
    int64_t startPos = checkBytePosition(L, 5);
    int64_t dataSize = checkBytePosition(L, 6);
    // Referenced last: checkBytePosition raises a Lua error for a bad argument, and a reference
    // taken before it would be left without a task.
    int handler = toluafix_ref_function(L, 3, 0);
    Poco::Int64 id = self->createTask(url, handler, spare, startPos, dataSize);
    // Pushed as a 64-bit object because a Lua number would lose digits above 2^53.
    tolua_pushcopy(L, id, kInt64);
    lua_pushstring(L, url);
    return 2;
}

// downloader:createPostTask(url, fields, handler) -> id, url
int Downloader_createPostTask(lua_State* L) {
    ToluaArgs(L, "createPostTask").self("Downloader").string(2).table(3).function(4).end(5).check();
    Downloader* self = tolua_self<Downloader>(L, "createPostTask");
    const char* url = tolua_tostring(L, 2, "");
    const std::map<std::string, std::string>& fields = toluafix_to_stringmap(L, 3, 0);
    int handler = toluafix_ref_function(L, 4, 0);
    Poco::Int64 id = self->createPostTask(url, fields, handler);
    tolua_pushcopy(L, id, kInt64);
    lua_pushstring(L, url);
    return 2;
}

// downloader:cancelTask(id)
int Downloader_cancelTask(lua_State* L) {
    ToluaArgs(L, "cancelTask").self("Downloader").object(2, kInt64).end(3).check();
    Downloader* self = tolua_self<Downloader>(L, "cancelTask");
    auto* id = static_cast<Poco::Int64*>(tolua_tousertype(L, 2, nullptr));
    // A null id cancels nothing, and the script gets no result in either case.
    if (id) self->cancelTask(*id);
    return 0;
}

// downloader:setOption(name, value) -> name, value
int Downloader_setOption(lua_State* L) {
    ToluaArgs(L, "setOption").self("Downloader").string(2).string(3).end(4).check();
    Downloader* self = tolua_self<Downloader>(L, "setOption");
    const char* name = tolua_tostring(L, 2, "");
    const char* value = tolua_tostring(L, 3, "");
    self->setOption(name, value);  // a value that does not parse throws: a Lua error
    lua_pushstring(L, name);
    lua_pushstring(L, value);
    return 2;
}

}  // namespace

int tolua_Downloader_open(lua_State* L) {
    installLuaHandlerBridge();
    tolua_open(L);
    // tolua_usertype creates the metatables that tolua_cclass works on below, so both names are
    // registered first.
    tolua_usertype(L, "Downloader");
    tolua_usertype(L, kInt64);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // Id copies are freed by tolua_collect when Lua collects them. Downloader is registered
    // without a collector, so a script dropping its reference leaves the singleton alone.
    tolua_cclass(L, kInt64, kInt64, "", tolua_collect<Poco::Int64>);
    tolua_cclass(L, "Downloader", "Downloader", "Ref", nullptr);
    // Functions land in the innermost open module, so the methods must stand between this call and
    // the first tolua_endmodule.
    tolua_beginmodule(L, "Downloader");
    tolua_function(L, "defaultDownloader", Downloader_defaultDownloader);
    tolua_function(L, "createTask", Downloader_createTask);
    tolua_function(L, "createPostTask", Downloader_createPostTask);
    tolua_function(L, "cancelTask", Downloader_cancelTask);
    tolua_function(L, "setOption", Downloader_setOption);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
