/*
 * Turns results reported by the plug-in framework into calls of Lua functions held by handler
 * reference ids. A report goes through openStack first and is dropped when no Lua state is open;
 * an id of 0 also ends the call quietly. Reports made of a code and a message share
 * callWithCodeAndMessage, while the points report pushes its own arguments because it passes the
 * protocol object. The destructors hand the ids back to the script engine.
 */
#include "Classes/LuaResultListeners.h"

#include "platform/engine/ScriptEngine.h"
#include "platform/script/LuaEngine.h"
#include "platform/tolua/tolua++.h"

namespace {

// The script engine's Lua stack, or null when there is no open state to call into.
engine::LuaStack* openStack() {
    engine::LuaEngine* lua = engine::LuaEngine::currentEngine();
    if (!lua || !lua->getLuaState()) return nullptr;
    return lua->getLuaStack();
}

// Calls handler with (code, message); the stack is emptied afterwards.
void callWithCodeAndMessage(int handler, int code, const char* msg) {
    if (!handler) return;
    engine::LuaStack* stack = openStack();
    if (!stack) return;
    stack->pushInt(code);
    // A null message becomes an empty string, so the handler gets a string either way.
    stack->pushString(msg ? msg : "");
    // The 2 must equal the number of values pushed above; push order is argument order.
    stack->executeFunctionByHandler(handler, 2);
}

}  // namespace

LuaAdsListener::LuaAdsListener(int resultHandler, int pointsHandler)
    : m_resultHandler(resultHandler), m_pointsHandler(pointsHandler) {}

LuaAdsListener::~LuaAdsListener() {
    engine::releaseScriptHandler(m_resultHandler);
    engine::releaseScriptHandler(m_pointsHandler);
}

void LuaAdsListener::onAdsResult(plugin::AdsResultCode code, const char* msg) {
    callWithCodeAndMessage(m_resultHandler, code, msg);
}

void LuaAdsListener::onPlayerGetPoints(plugin::ProtocolAds* adsPlugin, int points) {
    if (!m_pointsHandler) return;
    engine::LuaStack* stack = openStack();
    if (!stack) return;
    // Pushed without ownership, so Lua's collector does not delete the protocol.
    tolua_pushusertype(stack->getLuaState(), adsPlugin, "ProtocolAds");
    stack->pushInt(points);
    stack->executeFunctionByHandler(m_pointsHandler, 2);
}

LuaShareResultListener::~LuaShareResultListener() { engine::releaseScriptHandler(m_handler); }

void LuaShareResultListener::onShareResult(plugin::ShareResultCode code, const char* msg) {
    callWithCodeAndMessage(m_handler, code, msg);
}

LuaSocialResultListener::~LuaSocialResultListener() { engine::releaseScriptHandler(m_handler); }

void LuaSocialResultListener::onSocialResult(plugin::SocialRetCode code, const char* msg) {
    callWithCodeAndMessage(m_handler, code, msg);
}

LuaUserActionListener::~LuaUserActionListener() { engine::releaseScriptHandler(m_handler); }

void LuaUserActionListener::onActionResult(plugin::ProtocolUser*, plugin::UserActionResultCode code, const char* msg) {
    callWithCodeAndMessage(m_handler, code, msg);
}
