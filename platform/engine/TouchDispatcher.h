#pragma once
// Hands touches to delegates. Targeted (one-by-one) delegates see each touch alone, in
// priority order (lower value first, equal priorities in order of registration); a
// delegate claims a touch by returning true from touchBegan and then receives its moves
// and end; a swallowing delegate keeps a claimed touch from the delegates after it.
// Standard (all-at-once) delegates then get the touches that are left, as a set.
// Registering or removing delegates while a dispatch runs takes effect after it.

#include <vector>

#include "platform/engine/Touch.h"

namespace engine {

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    // One-by-one mode.
    virtual bool touchBegan(Touch* touch, Event* event) { (void)touch, (void)event; return false; }
    virtual void touchMoved(Touch* touch, Event* event) { (void)touch, (void)event; }
    virtual void touchEnded(Touch* touch, Event* event) { (void)touch, (void)event; }
    virtual void touchCancelled(Touch* touch, Event* event) { (void)touch, (void)event; }
    // All-at-once mode.
    virtual void touchesBegan(TouchSet* touches, Event* event) { (void)touches, (void)event; }
    virtual void touchesMoved(TouchSet* touches, Event* event) { (void)touches, (void)event; }
    virtual void touchesEnded(TouchSet* touches, Event* event) { (void)touches, (void)event; }
    virtual void touchesCancelled(TouchSet* touches, Event* event) { (void)touches, (void)event; }
};

class TouchDispatcher : public Ref {
public:
    TouchDispatcher() = default;
    ~TouchDispatcher() override;

    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(TouchDelegate* delegate, int priority);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    void setPriority(int priority, TouchDelegate* delegate);
    bool hasDelegate(TouchDelegate* delegate) const;

    void setDispatchEvents(bool dispatch) { m_dispatchEvents = dispatch; }
    bool isDispatchEvents() const { return m_dispatchEvents; }

    void touchesBegan(TouchSet* touches, Event* event);
    void touchesMoved(TouchSet* touches, Event* event);
    void touchesEnded(TouchSet* touches, Event* event);
    void touchesCancelled(TouchSet* touches, Event* event);

private:
    enum Phase { kBegan, kMoved, kEnded, kCancelled };
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool targeted;
        bool swallows;
        TouchSet claimed;
        bool removed;
    };
    void touches(TouchSet* touches, Event* event, Phase phase);
    void add(Handler handler);
    void insertSorted(Handler handler);
    void applyPending();

    std::vector<Handler*> m_handlers;  // targeted first, then standard, each by priority
    std::vector<Handler> m_pendingAdd;
    int m_lockDepth = 0;  // dispatches in progress (a handler may dispatch again)
    bool m_dispatchEvents = true;
};

}  // namespace engine
