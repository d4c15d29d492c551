#pragma once
// A layer takes touches and keys. With touch enabled it registers with the director's
// touch dispatcher while it is running: one-by-one (targeted, with priority and swallowing)
// or all-at-once. A script touch handler, when registered, receives the touches instead
// of the layer's own methods (one-by-one: began returns whether the layer claims it).
// While touch is enabled, that handler is also the layer's pre-touch hook: it gets
// "prebegin", "premove", "preend" and "precancel" before the layer's children see a touch,
// and an answer of false keeps the touch from them.

#include "platform/engine/KeypadDispatcher.h"
#include "platform/engine/ScriptEngine.h"
#include "platform/engine/Node.h"
#include "platform/engine/TouchDispatcher.h"

namespace engine {

enum class TouchMode { AllAtOnce, OneByOne };

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();  // autoreleased, the size of the window
    ~Layer() override;

    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return m_touchMode; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }

    void registerScriptTouchHandler(int handler, bool multiTouches = false, int priority = 0, bool swallows = false);
    void unregisterScriptTouchHandler();
    void registerScriptKeypadHandler(int handler);
    void unregisterScriptKeypadHandler();

    // Registers with the touch dispatcher according to the mode; overridable.
    virtual void registerWithTouchDispatcher();

    void onEnter() override;
    void onExit() override;
    bool onPreTouch(Touch* touch, Event* event, TouchPhase phase) override;

    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;
    void touchesBegan(TouchSet* touches, Event* event) override;
    void touchesMoved(TouchSet* touches, Event* event) override;
    void touchesEnded(TouchSet* touches, Event* event) override;
    void touchesCancelled(TouchSet* touches, Event* event) override;
    void keyBackClicked() override;
    void keyMenuClicked() override;

protected:
    Layer();
    void reregister();
    int scriptTouch(TouchPhase phase, Touch* touch);

    bool m_touchEnabled = false;
    TouchMode m_touchMode = TouchMode::AllAtOnce;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
    bool m_keypadEnabled = false;
    int m_scriptTouchHandler = 0;
    int m_scriptKeypadHandler = 0;
};

// The root of what the director shows; the size of the window, anchored in its centre.
class Scene : public Node {
public:
    static Scene* create();  // autoreleased

protected:
    Scene();
};

}  // namespace engine
