#pragma once
// A node of the scene graph: position, anchor, size, scale, rotation, visibility, a
// z-ordered list of retained children, scheduling helpers, an optional script handler
// for its lifecycle events ("enter", "exit", "enterTransitionFinish", "cleanup"), a
// retained user object, and its part in the touch walk (TouchWalk.h): a pre-touch hook
// and the routing of touches to its children.

#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Touch.h"

namespace engine {

class Scheduler;
class TouchWalk;

// What a draw pass carries down the tree: the projection and the node's model-view.
struct Visitor {
    Mat4 projection;
    Mat4 modelView;
    Mat4 mvp() const { return projection * modelView; }
};

class Node : public Ref {
public:
    static Node* create();  // autoreleased
    ~Node() override;

    // Children (retained). z orders drawing; equal z keeps the order of adding.
    virtual void addChild(Node* child, int zOrder = 0, int tag = -1);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    void reorderChild(Node* child, int zOrder);
    // Puts the children in drawing order (z, then order of adding) if a change left them
    // out of it.
    void sortAllChildren();

    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int getZOrder() const { return m_zOrder; }

    virtual void setPosition(const Point& p) { m_position = p; }
    const Point& getPosition() const { return m_position; }
    virtual void setAnchorPoint(const Point& p) { m_anchorPoint = p; }
    const Point& getAnchorPoint() const { return m_anchorPoint; }
    virtual void setContentSize(const Size& s) { m_contentSize = s; }
    const Size& getContentSize() const { return m_contentSize; }
    void setScale(float s) { m_scaleX = m_scaleY = s; }
    void setScaleX(float s) { m_scaleX = s; }
    void setScaleY(float s) { m_scaleY = s; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    void setRotation(float degrees) { m_rotation = degrees; }
    float getRotation() const { return m_rotation; }
    virtual void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }
    // A node that ignores its anchor for positioning places its origin at its position.
    void ignoreAnchorPointForPosition(bool ignore) { m_ignoreAnchor = ignore; }
    bool isRunning() const { return m_running; }

    Mat4 nodeToParentTransform() const;
    Mat4 nodeToWorldTransform() const;
    Point convertToNodeSpace(const Point& worldPoint) const;
    // The same, relative to the anchor point.
    Point convertToNodeSpaceAR(const Point& worldPoint) const;
    Point convertToWorldSpace(const Point& nodePoint) const;
    Point convertTouchToNodeSpace(Touch* touch) const;
    Point convertTouchToNodeSpaceAR(Touch* touch) const;
    Point getAnchorPointInPoints() const;
    // The content rectangle's bounds in the parent's space, and in world space.
    Rect boundingBox() const;
    Rect worldBoundingBox() const;

    // Any object the node keeps for its users (retained; replaced and released freely).
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return m_userObject; }

    // The touch walk. The pre-touch hook is asked in every phase before the children see
    // the touch; false keeps it from them (only the node's own handler is asked). The
    // routing offers it to the children (default: topmost first, until a swallowing
    // handler takes it) and says whether one took it.
    virtual bool onPreTouch(Touch* touch, Event* event, TouchPhase phase);
    virtual bool routeTouchToChildren(TouchWalk& walk);

    // Lifecycle, called by the parent and the director.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // Stops everything scheduled for this node and its children.
    virtual void cleanup();

    // Draws this node and its subtree.
    virtual void visit(Visitor& visitor);
    // Draws this node alone; modelView is already the node's own.
    virtual void draw(Visitor& visitor) { (void)visitor; }

    // Scheduling through the director's scheduler.
    Scheduler* getScheduler() const;
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector, float interval = 0);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // Actions through the director's action manager.
    class Action* runAction(class Action* action);
    void stopAllActions();
    size_t numberOfRunningActions() const;

    // Script handler of the lifecycle events; released when replaced or when the node dies.
    void registerScriptHandler(int handler);
    void unregisterScriptHandler();
    int getScriptHandler() const { return m_scriptHandler; }

protected:
    Node();
    void sendScriptEvent(const char* event);
    void detachChild(Node* child, bool cleanup);

    std::vector<Node*> m_children;
    Node* m_parent = nullptr;
    int m_tag = -1;
    int m_zOrder = 0;
    unsigned int m_orderOfArrival = 0;
    bool m_reorderDirty = false;
    Point m_position;
    Point m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    bool m_visible = true;
    bool m_ignoreAnchor = false;
    bool m_running = false;
    int m_scriptHandler = 0;
    Ref* m_userObject = nullptr;
};

}  // namespace engine
