/*
 * Connects a node to the touch and keypad dispatchers for as long as it is running, and forwards
 * what arrives to script handlers. Setters always record the new setting but contact a dispatcher
 * only while the layer runs; onEnter applies what was recorded earlier and onExit withdraws it,
 * keeping the flags for the next entry. Touch events go through scriptTouch, whose answer matters
 * only for a one-by-one began. Scene shares just the window-sized geometry.
 */
#include "platform/engine/Layer.h"

#include "platform/engine/Director.h"
#include "platform/engine/ScriptEngine.h"

namespace engine {

Layer::Layer() {
    // With the anchor ignored, the position places the lower-left corner, while rotation and
    // scaling still turn about the centre. A 480 by 320 layer at (0, 0) starts at (0, 0) and
    // pivots on (240, 160).
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Point(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

Layer::~Layer() {
    releaseScriptHandler(m_scriptTouchHandler);
    releaseScriptHandler(m_scriptKeypadHandler);
}

Layer* Layer::create() {
    Layer* l = new Layer;
    l->autorelease();
    return l;
}

// Swallowing applies only to one-by-one delivery; the all-at-once registration passes just the
// priority.
void Layer::registerWithTouchDispatcher() {
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    if (m_touchMode == TouchMode::OneByOne)
        d->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
    else
        d->addStandardDelegate(this, m_touchPriority);
}

void Layer::reregister() {
    // A layer that is not running or has touch off has no registration to renew; the new settings
    // are read when it next registers.
    if (!m_running || !m_touchEnabled) return;
    // Mode, priority and swallowing are handed over at registration, so a change needs removal
    // followed by a fresh registration.
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    registerWithTouchDispatcher();
}

void Layer::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    if (!m_running) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

void Layer::setTouchMode(TouchMode mode) {
    if (m_touchMode == mode) return;
    m_touchMode = mode;
    reregister();
}

void Layer::setTouchPriority(int priority) {
    if (m_touchPriority == priority) return;
    m_touchPriority = priority;
    reregister();
}

void Layer::setSwallowsTouches(bool swallows) {
    if (m_swallowsTouches == swallows) return;
    m_swallowsTouches = swallows;
    reregister();
}

void Layer::setKeypadEnabled(bool enabled) {
    if (m_keypadEnabled == enabled) return;
    m_keypadEnabled = enabled;
    if (!m_running) return;
    KeypadDispatcher* d = Director::getInstance()->getKeypadDispatcher();
    if (enabled)
        d->addDelegate(this);
    else
        d->removeDelegate(this);
}

// Replaces the previous handler and overwrites mode, priority and swallowing together. The fields
// are written directly so that reregister runs once rather than once per setter. Touch is not
// switched on here: without setTouchEnabled(true) the handler gets no touches from the dispatcher.
void Layer::registerScriptTouchHandler(int handler, bool multiTouches, int priority, bool swallows) {
    releaseScriptHandler(m_scriptTouchHandler);
    m_scriptTouchHandler = handler;
    m_touchMode = multiTouches ? TouchMode::AllAtOnce : TouchMode::OneByOne;
    m_touchPriority = priority;
    m_swallowsTouches = swallows;
    reregister();
}

void Layer::unregisterScriptTouchHandler() { releaseScriptHandler(m_scriptTouchHandler); }

void Layer::registerScriptKeypadHandler(int handler) {
    releaseScriptHandler(m_scriptKeypadHandler);
    m_scriptKeypadHandler = handler;
}

void Layer::unregisterScriptKeypadHandler() { releaseScriptHandler(m_scriptKeypadHandler); }

void Layer::onEnter() {
    // Done before Node::onEnter, which marks the layer running and sends the "enter" event. If
    // that event enables touch, the setter registers the layer, and a check placed afterwards
    // would register it again.
    if (m_touchEnabled) registerWithTouchDispatcher();
    Node::onEnter();
    // Keypad layers among the children were added during Node::onEnter, so they get keys before
    // this one. If the script already enabled the keypad, this second add is ignored as a
    // duplicate.
    if (m_keypadEnabled) Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
}

void Layer::onExit() {
    // Withdrawn while the flags still tell what was registered; an "exit" script that changes them
    // later finds the layer not running and alters only the flags.
    if (m_touchEnabled) Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    if (m_keypadEnabled) Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
    Node::onExit();
}

int Layer::scriptTouch(TouchPhase phase, Touch* touch) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    // Without an engine the answer is 0, which touchBegan reports as not claimed.
    return engine ? engine->executeLayerTouchEvent(m_scriptTouchHandler, phase, touch) : 0;
}

bool Layer::onPreTouch(Touch* touch, Event*, TouchPhase phase) {
    // Defaults to letting children have the touch: a missing handler, disabled touch or a missing
    // engine all give true, and only an answer of 0 from the script holds it back.
    if (!m_scriptTouchHandler || !m_touchEnabled) return true;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    return !engine || engine->executeLayerPreTouchEvent(m_scriptTouchHandler, phase, touch) != 0;
}

bool Layer::touchBegan(Touch* touch, Event*) {
    // A nonzero answer claims the touch. Without a script handler nothing is claimed, so a native
    // subclass overrides this to take part.
    if (m_scriptTouchHandler) return scriptTouch(TouchPhase::Began, touch) != 0;
    return false;
}

void Layer::touchMoved(Touch* touch, Event*) {
    if (m_scriptTouchHandler) scriptTouch(TouchPhase::Moved, touch);
}

void Layer::touchEnded(Touch* touch, Event*) {
    if (m_scriptTouchHandler) scriptTouch(TouchPhase::Ended, touch);
}

void Layer::touchCancelled(Touch* touch, Event*) {
    if (m_scriptTouchHandler) scriptTouch(TouchPhase::Cancelled, touch);
}

// All-at-once script handlers get each touch of the set in turn.
void Layer::touchesBegan(TouchSet* touches, Event*) {
    if (m_scriptTouchHandler)
        for (Touch* t : *touches) scriptTouch(TouchPhase::Began, t);
}

void Layer::touchesMoved(TouchSet* touches, Event*) {
    if (m_scriptTouchHandler)
        for (Touch* t : *touches) scriptTouch(TouchPhase::Moved, t);
}

void Layer::touchesEnded(TouchSet* touches, Event*) {
    if (m_scriptTouchHandler)
        for (Touch* t : *touches) scriptTouch(TouchPhase::Ended, t);
}

void Layer::touchesCancelled(TouchSet* touches, Event*) {
    if (m_scriptTouchHandler)
        for (Touch* t : *touches) scriptTouch(TouchPhase::Cancelled, t);
}

void Layer::keyBackClicked() {
    if (!m_scriptKeypadHandler) return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->executeKeypadEvent(m_scriptKeypadHandler, "backClicked");
}

void Layer::keyMenuClicked() {
    if (!m_scriptKeypadHandler) return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->executeKeypadEvent(m_scriptKeypadHandler, "menuClicked");
}

Scene::Scene() {
    // Same placement as Layer: the corner sits at the position and the centre is the pivot.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Point(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

Scene* Scene::create() {
    Scene* s = new Scene;
    s->autorelease();
    return s;
}

}  // namespace engine
