/*
 * Ties the application's lifecycle to the Lua scripts. The constructor sets up the services the
 * script engine depends on, launching then fetches that engine and runs the entry script, and
 * later events each call a script global by name. The background and foreground handlers also
 * pause and resume the networking that GameScriptHost holds.
 */
#include "Classes/GameApplication.h"

#include "Classes/AppRestarter.h"
#include "Classes/FileUtilsPackage.h"
#include "Classes/GameScriptHost.h"
#include "net/NetSystem.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/script/LuaEngine.h"
#include "swf/host/EngineServices.h"

// The extern declarations in the header give these constants external linkage; without that
// include, const would keep them private to this file.
const char* const kScriptEnterBackground = "applicationDidEnterBackground";
const char* const kScriptEnterForeground = "applicationWillEnterForeground";
const char* const kScriptMemoryWarning = "applicationDidReceiveMemoryWarning";
const char* const kScriptExit = "applicationWillTerminate";
const char* const kEntryScript = "preload/main";

namespace {
GameApplication* s_instance = nullptr;
}

GameApplication* GameApplication::instance() { return s_instance; }

GameApplication::GameApplication() {
    s_instance = this;
    new FileUtilsPackage;  // installs itself as the engine's shared file utility
    // Has to precede applicationDidFinishLaunching: the engine started there opens its Lua state
    // through this delegate.
    GameScriptHost::install();
    // The Flash player draws through the GLES2 back end from its first start on.
    swf::installEngineServices();
}

GameApplication::~GameApplication() {
    // The exit function runs first because close ends the state that holds it.
    if (engine::LuaEngine* lua = engine::LuaEngine::currentEngine()) {
        lua->executeGlobalFunction(kScriptExit);
        lua->close();
    }
    if (s_instance == this) s_instance = nullptr;
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(engine::GLView::sharedView());
    engine::LuaEngine* lua = engine::LuaEngine::defaultEngine();
    engine::ScriptEngineManager::getInstance()->setScriptEngine(lua);
    lua->executeScriptFile(kEntryScript);
    return true;
}

// getNetSystem gives null until the engine has been created and again after it is destroyed, hence
// the test; the host itself exists from the constructor on.
void GameApplication::applicationDidEnterBackground() {
    engine::LuaEngine* lua = engine::LuaEngine::defaultEngine();
    lua->executeGlobalFunction(kScriptEnterBackground);
    // The network reactors stop after the scripts were told.
    if (NetSystem* net = GameScriptHost::instance()->getNetSystem()) net->onEnterBackground();
}

void GameApplication::applicationWillEnterForeground() {
    engine::LuaEngine* lua = engine::LuaEngine::defaultEngine();
    // The network reactors restart before the scripts are told.
    if (NetSystem* net = GameScriptHost::instance()->getNetSystem()) net->onEnterForeground();
    lua->executeGlobalFunction(kScriptEnterForeground);
}

void GameApplication::applicationDidReceiveMemoryWarning() {
    engine::LuaEngine::defaultEngine()->executeGlobalFunction(kScriptMemoryWarning);
}

void GameApplication::restart() { AppRestarter::request(); }
