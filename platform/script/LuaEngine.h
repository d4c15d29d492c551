#pragma once
// The engine's Lua script engine: one per process, created on first request and made the
// active script engine by the application. It holds the Lua stack (retained); the
// program's services that live as long as the engine are its delegate's
// (LuaEngineDelegate.h). The static pointer is set before anything is created, so code
// that asks for the engine while its stack and those services are being built gets this
// one.

#include <lua.hpp>

#include <string>

#include "platform/engine/ScriptEngine.h"
#include "platform/script/LuaStack.h"

namespace engine {

class LuaEngine : public ScriptEngineProtocol {
public:
    // The instance, created on first request.
    static LuaEngine* defaultEngine();
    // The instance, or null before the first request.
    static LuaEngine* currentEngine();
    // Stops being the active script engine, closes the state, tells the delegate, releases
    // the stack and clears the static pointer.
    ~LuaEngine() override;

    LuaStack* getLuaStack() const { return m_stack; }
    // Null while the state is closed.
    lua_State* getLuaState() const;

    // Closes the Lua state (the in-process restart opens a new one through the stack).
    void close();
    // require "name" through string execution.
    int executeScriptFile(const char* name);
    int executeGlobalFunction(const char* name);

    // ScriptEngineProtocol
    void removeScriptObjectByObject(Ref* object) override;
    void removeScriptObjectByPointer(const void* object) override;
    void removeScriptHandler(int handler) override;
    int executeString(const char* code) override;
    int executeSchedule(int handler, float dt, Node* node) override;
    int executeNotification(int handler, const std::string& name, Ref* object) override;
    int executeLayerTouchEvent(int handler, TouchPhase phase, Touch* touch) override;
    int executeLayerPreTouchEvent(int handler, TouchPhase phase, Touch* touch) override;
    int executeTextFieldCharEvent(int handler, Ref* field, const char* typeName, const std::string& text,
                                  int count) override;
    int executeNodeEvent(int handler, const std::string& event, Node* node) override;
    int executeKeypadEvent(int handler, const std::string& event) override;
    int executeEvent(int handler, const char* name, Ref* object, const char* typeName) override;
    int executeMessageBox(int handler, int value) override;

private:
    LuaEngine() = default;
    void init();

    LuaStack* m_stack = nullptr;
};

}  // namespace engine
