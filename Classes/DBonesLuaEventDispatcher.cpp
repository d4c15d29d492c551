/*
 * Keeps handler ids in one list per event type and calls them through the engine's Lua stack. The
 * first add records the serial of the open Lua state; dispatch and release then go through
 * ownState, which yields null once the current state's serial differs. Ids from a closed state are
 * thus skipped, not looked up in the new one.
 */
#include "Classes/DBonesLuaEventDispatcher.h"

#include <lua.hpp>

#include <algorithm>

#include "Classes/LuaStateSerial.h"
#include "Classes/tolua_fix.h"
#include "platform/script/LuaStack.h"

namespace dbones {

LuaEventDispatcher::~LuaEventDispatcher() {
    if (!ownState()) return;
    for (const auto& entry : m_listeners)
        for (int handler : entry.second) releaseHandler(handler);
}

int LuaEventDispatcher::addEventListener(short type, int handler) {
    // Stamped at the first add; 0 means that no state is recorded, and ownState answers null for
    // it.
    if (m_stateSerial == 0) m_stateSerial = luaStateSerial(currentLuaState());
    m_listeners[type].push_back(handler);
    return handler;
}

void LuaEventDispatcher::removeEventListener(short type, int handler) {
    auto it = m_listeners.find(type);
    if (it == m_listeners.end()) return;
    std::vector<int>& handlers = it->second;
    size_t before = handlers.size();
    handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
    // One release per erased entry: removing 5 from {5, 7, 5} shrinks the list from 3 to 1, so
    // this runs twice.
    for (size_t i = handlers.size(); i < before; ++i) releaseHandler(handler);
    if (handlers.empty()) m_listeners.erase(it);
}

bool LuaEventDispatcher::hasEventListener(short type) const {
    auto it = m_listeners.find(type);
    return it != m_listeners.end() && !it->second.empty();
}

size_t LuaEventDispatcher::listenerCount(short type) const {
    auto it = m_listeners.find(type);
    return it == m_listeners.end() ? 0 : it->second.size();
}

void LuaEventDispatcher::dispatchEvent(const EventEx& event) {
    auto it = m_listeners.find(event.getType());
    if (it == m_listeners.end()) return;
    std::vector<int> handlers = it->second;
    for (int handler : handlers) {
        // A handler may end the state (a restart) or run one that is not ours.
        lua_State* L = ownState();
        if (!L) return;
        int top = lua_gettop(L);
        if (engine::LuaStack::pushFunctionByHandler(L, handler)) {
            lua_pushinteger(L, event.getType());
            engine::LuaStack::executeFunction(L, 1, true);
        }
        // Drops whatever the push or the call left, so the stack does not grow from handler to
        // handler.
        lua_settop(L, top);
    }
}

lua_State* LuaEventDispatcher::ownState() const {
    lua_State* L = currentLuaState();
    if (!L || m_stateSerial == 0 || luaStateSerial(L) != m_stateSerial) return nullptr;
    return L;
}

void LuaEventDispatcher::releaseHandler(int handler) const {
    if (lua_State* L = ownState()) toluafix_remove_function_by_refid(L, handler);
}

}  // namespace dbones
