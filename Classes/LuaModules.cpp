// The module order of a Lua state. Keep it here, one line per step, in exactly this order;
// a step whose module does not exist keeps its line without an opener (the engine's
// stand-in has no video player, so there is no video-player binding to open).

#include "Classes/LuaModules.h"

#include <lfs.h>

#include "Classes/LuaBinaryPatch.h"
#include "Classes/LuaDBones.h"
#include "Classes/LuaExpat.h"
#include "Classes/LuaFilePackage.h"
#include "Classes/LuaLocationManager.h"
#include "Classes/LuaResultListenersBinding.h"
#include "Classes/LuaSceneObject.h"
#include "Classes/LuaTrackerManager.h"
#include "Classes/LuaUtf8.h"
#include "Classes/LuaXml.h"
#include "Classes/tolua_fix.h"
#include "net/lua/LuaDownloader.h"
#include "net/lua/LuaNetClient.h"
#include "net/lua/LuaNetStream.h"
#include "platform/engine/Log.h"
#include "platform/script/EngineBinding.h"
#include "platform/script/LuaModuleSearcher.h"
#include "platform/script/LuaPrint.h"
#include "swf/host/LuaSwf.h"
#include "ui/lua/LuaHtmlCtrl.h"
#include "ui/lua/LuaWidgets.h"
#include "zun/soundmng/LuaZunSoundMng.h"

// Entry points of lua-md5 and LuaSocket (their headers are not usable from C++ as
// installed: no C linkage, and a missing compat.h).
extern "C" {
int luaopen_md5_core(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace {

int openStandardLibraries(lua_State* L) {
    luaL_openlibs(L);
    return 0;
}

// The engine's own classes, then the program's classes that its subsystems bind for
// scripts (each adds its opener here).
int openEngineClasses(lua_State* L) {
    tolua_Engine_open(L);
    tolua_Downloader_open(L);
    tolua_SceneObject_open(L);
    tolua_ResultListeners_open(L);
    tolua_HtmlCtrl_open(L);
    tolua_MaskLayer_open(L);
    tolua_ContainerLayer_open(L);
    tolua_EditBoxLayer_open(L);
    tolua_TextFieldWithCursor_open(L);
    return 0;
}

int openDBones(lua_State* L) {
    tolua_DBones_open(L);
    return 0;
}

int openSoundManager(lua_State* L) {
    tolua_Zun_open(L);
    return 0;
}

int openSwf(lua_State* L) {
    tolua_Swf_open(L);
    return 0;
}

int openTrackerManager(lua_State* L) {
    tolua_TrackerManager_open(L);
    return 0;
}

int openHandlerReferences(lua_State* L) { return toluafix_open(L); }

// The socket library's native parts, loaded when a script requires them.
int openSocketPreloads(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, luaopen_socket_core);
    lua_setfield(L, -2, "socket.core");
    lua_pushcfunction(L, luaopen_mime_core);
    lua_setfield(L, -2, "mime.core");
    return 0;
}

int openMd5(lua_State* L) {
    luaL_requiref(L, "md5", luaopen_md5_core, 1);
    return 0;
}

int openFileSystem(lua_State* L) {
    luaL_requiref(L, "lfs", luaopen_lfs, 1);
    return 0;
}

// The program's modules register their global tables themselves; the step only opens.
int openXml(lua_State* L) {
    luaopen_LuaXML_lib(L);
    return 0;
}

int openNetStream(lua_State* L) {
    luaopen_netstream(L);
    return 0;
}

int openNetClient(lua_State* L) {
    luaopen_netclient(L);
    return 0;
}

int openUtf8(lua_State* L) {
    luaopen_utf8(L);
    return 0;
}

int openBinaryPatch(lua_State* L) {
    luaopen_bsdiff(L);
    return 0;
}

int openExpat(lua_State* L) {
    luaopen_expat(L);
    return 0;
}

int openFilePackage(lua_State* L) {
    luaopen_filepackage(L);
    return 0;
}

// The scroll, zoom and move callback setters of ContainerLayer and ScrollView.
int openEngineBindingAdditions(lua_State* L) {
    tolua_ScrollCallbacks_open(L);
    return 0;
}

int openLocationManager(lua_State* L) {
    luaopen_locationManager(L);
    return 0;
}

const LuaModuleStep kSteps[] = {
    {"standard libraries", openStandardLibraries},              //  1
    {"engine classes", openEngineClasses},                      //  2
    {"tolua_DBones_open", openDBones},                          //  3 module "DBones"
    {"tolua_Zun_open", openSoundManager},                       //  4 class ZunSoundMng
    {"tolua_Swf_open", openSwf},                                //  5 module "swf"
    {"tolua_TrackerManager_open", openTrackerManager},          //  6 class TrackerManager
    {"toluafix_open", openHandlerReferences},                   //  7 handler references, Lua support
    {"socket.core and mime.core preloads", openSocketPreloads}, //  8
    {"luaopen_LuaXML_lib", openXml},                            //  9 module "xml"
    {"luaopen_netstream", openNetStream},                       // 10 module "NetStream"
    {"luaopen_netclient", openNetClient},                       // 11 module "NetClient"
    {"luaopen_expat", openExpat},                               // 12 module "expat"
    {"luaopen_utf8", openUtf8},                                 // 13 module "utf8"
    {"md5", openMd5},                                           // 14 global "md5"
    {"lfs", openFileSystem},                                    // 15 global "lfs"
    {"luaopen_filepackage", openFilePackage},                   // 16 module "FilePackage"
    {"luaopen_locationManager", openLocationManager},           // 17 module "LocationManager"
    {"luaopen_bsdiff", openBinaryPatch},                        // 18 globals bsdiff, bspatch
    {"engine binding additions", openEngineBindingAdditions},   // 19 the scroll and move callback setters
    {"video player binding", nullptr},                          // 20 none: the engine has no video player
    {"print", engine::installLuaPrint},                         // 21 global print
    {"module searcher", engine::installModuleSearcher},         // 22 package.searchers[2]
};

}  // namespace

const LuaModuleStep* luaModuleSteps(size_t* count) {
    *count = sizeof kSteps / sizeof kSteps[0];
    return kSteps;
}

void openLuaModules(lua_State* L) {
    for (const LuaModuleStep& step : kSteps) {
        if (!step.open) continue;
        lua_pushcfunction(L, step.open);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            const char* message = lua_tostring(L, -1);
            engine::printLog("[LUA ERROR] opening %s: %s", step.name, message ? message : "?");
        }
        lua_settop(L, 0);
    }
}
