/*
 * Gives engine code one place to reach the active script engine, and lets handler and object
 * clean-up pass quietly when none is set.
 */
#include "platform/engine/ScriptEngine.h"

namespace engine {

ScriptEngineManager* ScriptEngineManager::getInstance() {
    static ScriptEngineManager* manager = new ScriptEngineManager;
    return manager;
}

void releaseScriptHandler(int& handler) {
    if (handler == 0) return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->removeScriptHandler(handler);
    // Cleared even without an engine, so a repeated release does nothing.
    handler = 0;
}

void scriptObjectEnded(const void* object) {
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->removeScriptObjectByPointer(object);
}

}  // namespace engine
