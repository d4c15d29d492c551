/*
 * Tears the running game down and boots it again inside the same process, on one scheduler tick.
 * request registers a process-wide target; its update takes itself off the scheduler and calls
 * _restart, which works through the engine's singletons in a fixed order. Scenes, dispatchers,
 * tasks and script objects are dropped while the old Lua state still exists. Then the state is
 * closed, one frame runs without a scene, the caches are emptied, and a new state is opened to run
 * kEntryScript.
 */
#include "Classes/AppRestarter.h"

#include <GLES2/gl2.h>

#include <climits>
#include <vector>

#include "Classes/LuaLocationManager.h"
#include "Classes/SceneObject.h"
#include "Classes/tolua_fix.h"
#include "net/Downloader.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileDataCache.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/IMEDispatcher.h"
#include "platform/engine/KeypadDispatcher.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/plugin/PluginManager.h"
#include "platform/script/LuaEngine.h"
#include "zun/soundmng/ZunSoundMng.h"

extern const char* const kEntryScript;

namespace {

AppRestarter& restarter() {
    static AppRestarter* instance = new AppRestarter;  // lives for the process
    return *instance;
}

// A null plugin is passed over, so a restart without the wait view still goes through to the end.
void callPlugin(plugin::PluginProtocol* plugin, const char* function) {
    if (plugin) plugin->callFuncWithParam(function, std::vector<plugin::PluginParam*>());
}

}  // namespace

void AppRestarter::request() {
    engine::Director::getInstance()->getScheduler()->scheduleUpdateForTarget(&restarter(), 0, false);
}

void AppRestarter::update(float) {
    // One request gives one restart: the target leaves the scheduler first, because _restart
    // itself runs a whole frame through mainLoop.
    engine::Director::getInstance()->getScheduler()->unscheduleUpdateForTarget(this);
    _restart();
}

void AppRestarter::_restart() {
    using namespace engine;
    Director* director = Director::getInstance();
    LuaEngine* lua = LuaEngine::defaultEngine();

    plugin::PluginProtocol* waitView = plugin::PluginManager::getInstance()->loadPlugin("AnalyticsPlatform");  // 1
    callPlugin(waitView, "showWaitView");

    director->removeAllScenes();  // 2
    if (director->getOpenGLView()) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    director->getScheduler()->unscheduleAll();           // 3
    director->getTouchDispatcher()->removeAllDelegates();  // 4
    director->getKeypadDispatcher()->removeAllDelegates();
    director->getActionManager()->removeAllActions();  // 5
    FileDataCache::fontConfigurations()->purge();      // 6
    NotificationCenter::getInstance()->removeAll();    // 7
    AnimationCache::getInstance()->removeAllAnimations();  // 8
    IMEDispatcher::sharedDispatcher()->removeAllDelegates();  // 9
    // Has to come after step 3, whose unscheduleAll would drop the update scheduled here.
    Downloader::getSingleton().restart();  // 10: its tasks dropped, its update scheduled anew
    LocationManager_stopAll();  // 11
    if (zun::ZunSoundMng* sounds = zun::ZunSoundMng::existingMng()) sounds->dropFinishHandlers();  // of the closing state
    SceneObject::forgetLuaState();  // its script classes and loaders belong to the closing state
    if (lua_State* L = lua->getLuaState()) clear_all_script_objects(L);  // 12
    // Drained before the close, so that objects released here go while the state they may refer to
    // still exists.
    AutoreleasePool::getInstance()->clear();  // 13
    lua->close();                              // 14

    FileUtils* files = FileUtils::getInstance();  // 15
    files->removeAll();
    files->init();
    FileDataCache::sceneFiles()->purge();  // 16
    director->mainLoop();                  // 17: one frame without a scene

    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();  // 18
    TextureCache::getInstance()->removeUnusedTextures();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    AutoreleasePool::getInstance()->clear();  // 19
    // Step 3 also took the action manager off the scheduler; without this line no action would
    // advance after the restart.
    director->getScheduler()->scheduleUpdateForTarget(director->getActionManager(), INT_MIN, false);  // 20

    lua->getLuaStack()->open();  // 21: every module again, and the searcher
    lua->executeScriptFile(kEntryScript);  // 22
    callPlugin(waitView, "closeWaitView");  // 23
}
