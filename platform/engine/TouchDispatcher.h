#pragma once
// Hands touches to delegates. Targeted (one-by-one) delegates see each touch alone; a
// delegate claims a touch by returning true from touchBegan and then receives its moves
// and end; a swallowing delegate keeps a claimed touch from the delegates after it.
// Standard (all-at-once) delegates then get the touches that are left, as a set.
//
// Each phase of each touch first walks the scene from the walk root (TouchWalk.h): the
// nodes' pre-touch hooks decide which subtrees see the touch, and delegates that are
// nodes of that scene are offered it in the walk's order, topmost first. Delegates that
// are not in the scene come after, in priority order (lower value first, equal priorities
// in order of registration). All-at-once delegates of the scene get only the touches the
// walk brought to them.
//
// Registering or removing delegates while a dispatch runs takes effect after it.

#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/engine/Touch.h"
#include "platform/engine/TouchWalk.h"

namespace engine {

class Node;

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

    // Where each dispatch starts its walk (the director gives its running scene); without
    // one, or while it gives null, delegates are served by priority only.
    void setWalkRoot(std::function<Node*()> root) { m_walkRoot = std::move(root); }

    // Every holder of the touch other than except gets its cancel: one-by-one delegates
    // their touchCancelled, after which they no longer hold it; all-at-once delegates their
    // touchesCancelled with that touch, after which they see nothing more of it.
    void cancelOtherHandlers(Touch* touch, Event* event, TouchDelegate* except);

    void setDispatchEvents(bool dispatch) { m_dispatchEvents = dispatch; }
    bool isDispatchEvents() const { return m_dispatchEvents; }

    void touchesBegan(TouchSet* touches, Event* event);
    void touchesMoved(TouchSet* touches, Event* event);
    void touchesEnded(TouchSet* touches, Event* event);
    void touchesCancelled(TouchSet* touches, Event* event);

private:
    friend class TouchWalk;
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool targeted;
        bool swallows;
        TouchSet claimed;    // touches it holds (all-at-once: the ones it was given as they began)
        TouchSet withdrawn;  // all-at-once: touches cancelled for it by another handler
        bool removed;
    };
    // What one dispatch knows: the delegates that are nodes of the walked scene, and the
    // touches the walk brought to each all-at-once delegate among them.
    struct Dispatch {
        std::unordered_map<TouchDelegate*, Handler*> inScene;
        std::unordered_map<Handler*, TouchSet> reached;
    };
    void touches(TouchSet* touches, Event* event, TouchPhase phase);
    void walkScene(Node* root, TouchSet& remaining, Event* event, TouchPhase phase);
    void serveStandard(TouchSet& remaining, Event* event, TouchPhase phase);
    // Offers the touch to the node's handler when the node is a delegate of the scene;
    // true when that handler took it (a swallowing one ends the walk).
    bool offerToNode(Node* node, TouchWalk& walk);
    // One phase of one touch to one targeted handler; true when it claimed or holds it.
    bool offer(Handler* handler, Touch* touch, Event* event, TouchPhase phase);
    void add(Handler handler);
    void insertSorted(Handler handler);
    void applyPending();

    std::vector<Handler*> m_handlers;  // targeted first, then standard, each by priority
    std::vector<Handler> m_pendingAdd;
    int m_lockDepth = 0;  // dispatches in progress (a handler may dispatch again)
    bool m_dispatchEvents = true;
    std::function<Node*()> m_walkRoot;
    Dispatch* m_dispatch = nullptr;  // the innermost dispatch in progress
};

}  // namespace engine
