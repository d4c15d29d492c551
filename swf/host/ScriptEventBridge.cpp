/*
 * Passes handler numbers to whichever script engine is active at the time of the call, either to
 * run one with a wrapped event or to let it go.
 */
#include "swf/host/ScriptEventBridge.h"

#include "platform/engine/ScriptEngine.h"
#include "swf/host/ASEventForScript.h"

namespace swf {

namespace {

engine::ScriptEngineProtocol* scriptEngine() {
    return engine::ScriptEngineManager::getInstance()->getScriptEngine();
}

}  // namespace

void executeSwfEvent(int handler, ASEvent* event) {
    if (handler == 0) return;
    engine::ScriptEngineProtocol* engine = scriptEngine();
    if (!engine) return;
    // Lives on the stack: the engine gets its address, which is valid only until this call
    // returns.
    ASEventForScript wrapper(event);
    engine->executeEvent(handler, "Swf Event", &wrapper, ASEventForScript::kTypeName);
}

void unregisterScriptHandlerForSwf(int handler) {
    if (handler == 0) return;
    if (engine::ScriptEngineProtocol* engine = scriptEngine()) engine->removeScriptHandler(handler);
}

}  // namespace swf
