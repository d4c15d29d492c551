/*
 * Owns the life of the single script engine and turns engine events into calls of Lua handlers. An
 * event method pushes its arguments on m_stack and then runs the handler by its number, so the
 * count it passes must equal the number of pushes. The pre-touch event works on the lua_State
 * directly instead, because it has to look at the type of the answer. The removal methods do
 * nothing while the state is closed, whereas the execute methods that go through m_stack need init
 * to have run.
 */
#include "platform/script/LuaEngine.h"

#include "Classes/tolua_fix.h"
#include "platform/engine/Touch.h"
#include "platform/script/LuaEngineDelegate.h"

namespace engine {

namespace {

LuaEngine* s_engine = nullptr;

// The return after the switch covers a value that is no enumerator; it is treated as a cancelled
// touch.
const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    return "cancelled";
}

// These names are not the plain ones with a prefix: Began gives "began" there but "prebegin" here,
// so one cannot be derived from the other.
const char* preTouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "prebegin";
        case TouchPhase::Moved: return "premove";
        case TouchPhase::Ended: return "preend";
        case TouchPhase::Cancelled: return "precancel";
    }
    return "precancel";
}

}  // namespace

LuaEngine* LuaEngine::defaultEngine() {
    if (!s_engine) {
        // Assigned before init because init calls out to the delegate: if the pointer were still
        // null, a request for the engine from there would build a second one.
        s_engine = new LuaEngine;
        s_engine->init();
    }
    return s_engine;
}

LuaEngine* LuaEngine::currentEngine() { return s_engine; }

void LuaEngine::init() {
    m_stack = LuaStack::create();
    // This reference is given back by safeRelease in the destructor.
    m_stack->retain();
    if (LuaEngineDelegate* delegate = getLuaEngineDelegate()) delegate->engineCreated(this);
}

LuaEngine::~LuaEngine() {
    // The state closes first: what scripts hold goes with it, while the services of the
    // delegate are still there.
    ScriptEngineManager* manager = ScriptEngineManager::getInstance();
    // Another engine may have been made the active one since, and that one must stay registered.
    if (manager->getScriptEngine() == this) manager->removeScriptEngine();
    if (m_stack) m_stack->close();
    if (LuaEngineDelegate* delegate = getLuaEngineDelegate()) delegate->engineDestroyed(this);
    safeRelease(m_stack);
    // Cleared last, so code run by the close or by the delegate still finds this engine. A later
    // defaultEngine call builds a new one.
    if (s_engine == this) s_engine = nullptr;
}

lua_State* LuaEngine::getLuaState() const { return m_stack ? m_stack->getLuaState() : nullptr; }

void LuaEngine::close() {
    if (m_stack) m_stack->close();
}

int LuaEngine::executeScriptFile(const char* name) { return m_stack->executeScriptFile(name); }

int LuaEngine::executeGlobalFunction(const char* name) { return m_stack->executeGlobalFunction(name); }

void LuaEngine::removeScriptObjectByObject(Ref* object) {
    lua_State* L = getLuaState();
    // Objects can outlive the Lua state; after a close there is no registry entry left to remove.
    if (!L || !object) return;
    toluafix_remove_object_by_refid(L, object->getScriptRefId());
}

void LuaEngine::removeScriptObjectByPointer(const void* object) {
    if (lua_State* L = getLuaState()) toluafix_remove_held_object(L, object);
}

void LuaEngine::removeScriptHandler(int handler) {
    if (lua_State* L = getLuaState()) toluafix_remove_function_by_refid(L, handler);
}

int LuaEngine::executeString(const char* code) { return m_stack->executeString(code); }

int LuaEngine::executeSchedule(int handler, float dt, Node*) {
    m_stack->pushFloat(dt);
    return m_stack->executeFunctionByHandler(handler, 1);
}

int LuaEngine::executeNotification(int handler, const std::string& name, Ref*) {
    // The length is passed along, so a name with zero bytes in it is not cut short.
    m_stack->pushString(name.c_str(), name.size());
    return m_stack->executeFunctionByHandler(handler, 1);
}

// A layer's touch handler gets the phase, the location in scene coordinates and the touch
// id; in the began phase its answer claims the touch.
int LuaEngine::executeLayerTouchEvent(int handler, TouchPhase phase, Touch* touch) {
    // Without a touch no handler runs, and 0 leaves the touch unclaimed.
    if (!touch) return 0;
    Point location = touch->getLocation();
    m_stack->pushString(touchPhaseName(phase));
    m_stack->pushFloat(location.x);
    m_stack->pushFloat(location.y);
    m_stack->pushInt(touch->getId());
    return m_stack->executeFunctionByHandler(handler, 4);
}

// The pre-touch phases go to the same handler; only an answer of false (or 0) keeps the
// touch from the layer's children, so handlers that ignore these phases change nothing.
int LuaEngine::executeLayerPreTouchEvent(int handler, TouchPhase phase, Touch* touch) {
    lua_State* L = getLuaState();
    // The default answer is 1, which lets the children have the touch; a closed state, a missing
    // touch and an unknown handler all end that way.
    if (!L || !touch) return 1;
    int top = lua_gettop(L);
    if (!LuaStack::pushFunctionByHandler(L, handler)) return 1;
    Point location = touch->getLocation();
    lua_pushstring(L, preTouchPhaseName(phase));
    lua_pushnumber(L, location.x);
    lua_pushnumber(L, location.y);
    lua_pushinteger(L, touch->getId());
    int results = LuaStack::executeFunction(L, 4, false);
    int answer = 1;
    if (results > 0) {
        // The results lie on top of the stack. With 7 values on it and 2 results, the first result
        // is at 7 - 2 + 1 = 6.
        int first = lua_gettop(L) - results + 1;
        if (lua_isboolean(L, first) && !lua_toboolean(L, first)) answer = 0;
        // lua_type is used because lua_isnumber would also accept the string "0". Nil, true and
        // strings keep the answer at 1.
        if (lua_type(L, first) == LUA_TNUMBER && lua_tonumber(L, first) == 0) answer = 0;
    }
    // Drops the results, so the stack is as high as before the call.
    lua_settop(L, top);
    return answer;
}

int LuaEngine::executeTextFieldCharEvent(int handler, Ref* field, const char* typeName, const std::string& text,
                                         int count) {
    m_stack->pushObject(field, typeName);
    m_stack->pushString(text.c_str(), text.size());
    m_stack->pushInt(count);
    return m_stack->executeFunctionByHandler(handler, 3);
}

int LuaEngine::executeNodeEvent(int handler, const std::string& event, Node*) {
    m_stack->pushString(event.c_str(), event.size());
    return m_stack->executeFunctionByHandler(handler, 1);
}

int LuaEngine::executeKeypadEvent(int handler, const std::string& event) {
    m_stack->pushString(event.c_str(), event.size());
    return m_stack->executeFunctionByHandler(handler, 1);
}

int LuaEngine::executeEvent(int handler, const char* name, Ref* object, const char* typeName) {
    m_stack->pushString(name);
    // Nil stands in for a missing object or type name, so the handler gets two arguments either
    // way.
    if (object && typeName)
        m_stack->pushObject(object, typeName);
    else
        m_stack->pushNil();
    return m_stack->executeFunctionByHandler(handler, 2);
}

int LuaEngine::executeMessageBox(int handler, int value) {
    m_stack->pushInt(value);
    return m_stack->executeFunctionByHandler(handler, 1);
}

}  // namespace engine
