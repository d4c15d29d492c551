#pragma once
// What the engine asks of the active script engine. The Lua script engine (platform/script)
// implements it; the engine itself never knows Lua.

#include <string>

#include "platform/engine/Touch.h"

namespace engine {

class Ref;
class Node;

class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;

    // An object whose script reference id is set is being destroyed.
    virtual void removeScriptObjectByObject(Ref* object) = 0;
    // A native object that is no engine object, and that scripts may hold, is ending
    // (see scriptObjectEnded).
    virtual void removeScriptObjectByPointer(const void* object) { (void)object; }
    // Drops a handler reference id.
    virtual void removeScriptHandler(int handler) = 0;
    // Runs a script timer or update handler with the frame's delta.
    virtual int executeSchedule(int handler, float dt, Node* node) = 0;
    // Runs a handler with a notification's name (notification-centre script observers).
    virtual int executeNotification(int handler, const std::string& name, Ref* object) = 0;
    // Runs a layer's script touch handler (single touch); returns its integer result.
    virtual int executeLayerTouchEvent(int handler, TouchPhase phase, Touch* touch) = 0;
    // Runs a layer's script touch handler for the pre-touch walk ("prebegin", "premove",
    // "preend", "precancel"): 0 when it answers false or 0 (the layer's children do not see
    // the touch), 1 for any other answer, nil or none included.
    virtual int executeLayerPreTouchEvent(int handler, TouchPhase phase, Touch* touch) = 0;
    // Runs a text field's character handler with the field (pushed as typeName), the text
    // inserted or deleted and its character count (negative for deletions); returns its
    // integer result.
    virtual int executeTextFieldCharEvent(int handler, Ref* field, const char* typeName, const std::string& text,
                                          int count) = 0;
    // Runs a node event handler ("enter", "exit", ...).
    virtual int executeNodeEvent(int handler, const std::string& event, Node* node) = 0;
    // Runs a keypad handler with "backClicked" or "menuClicked".
    virtual int executeKeypadEvent(int handler, const std::string& event) = 0;
    // Runs a chunk of script text; returns its one-result integer.
    virtual int executeString(const char* code) = 0;
    // Runs a handler with an event name and an engine object pushed as typeName (the
    // Flash player's script listeners).
    virtual int executeEvent(int handler, const char* name, Ref* object, const char* typeName) = 0;
    // Runs a handler with one integer (the sound manager's finished-sound notices).
    virtual int executeMessageBox(int handler, int value) = 0;
};

// Holds the active script engine.
class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();

    ScriptEngineProtocol* getScriptEngine() const { return m_engine; }
    // Makes engine the active one (does not take ownership).
    void setScriptEngine(ScriptEngineProtocol* engine) { m_engine = engine; }
    void removeScriptEngine() { m_engine = nullptr; }

private:
    ScriptEngineProtocol* m_engine = nullptr;
};

// Drops a handler reference id through the active script engine (when there is one) and
// sets it to 0; 0 does nothing.
void releaseScriptHandler(int& handler);

// Tells the active script engine (when there is one) that an object it may have handed
// to scripts, and that is no engine object, is ending: bones, slots, animation states and
// displays of the skeletal runtime, plug-in protocols. Scripts that kept it then hold a
// null object. Called by the object's destructor.
void scriptObjectEnded(const void* object);

}  // namespace engine
