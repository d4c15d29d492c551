/*
 * Implements the scene tree: ownership of children, their coordinate systems, entering and leaving
 * the running state, and drawing order. A parent holds one reference to each child, and the child
 * points back without owning. Running state spreads down the tree through onEnter and onExit,
 * which also resume and pause the node's scheduled callbacks and actions. Changes of order only
 * mark the list dirty, and visit sorts it before drawing.
 */
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ActionManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/ScriptEngine.h"
#include "platform/engine/Touch.h"
#include "platform/engine/TouchWalk.h"

namespace engine {

namespace {
// Shared by all parents; a higher number means added or reordered later, which decides between
// siblings of equal z-order.
unsigned int s_globalOrderOfArrival = 0;
}

Node::Node() = default;

Node* Node::create() {
    Node* n = new Node;
    n->autorelease();
    return n;
}

Node::~Node() {
    unregisterScriptHandler();
    safeRelease(m_userObject);
    for (Node* child : m_children) {
        // Someone else may still hold the child, so its back pointer is cleared before this
        // parent's reference goes.
        child->m_parent = nullptr;
        child->release();
    }
}

void Node::addChild(Node* child, int zOrder, int tag) {
    // A child that already has a parent is ignored without notice; to move a node, remove it from
    // the old parent first.
    if (!child || child->m_parent || child == this) return;
    child->retain();
    child->m_parent = this;
    child->m_zOrder = zOrder;
    child->m_tag = tag;
    child->m_orderOfArrival = ++s_globalOrderOfArrival;
    m_children.push_back(child);
    m_reorderDirty = true;
    // Under a parent that is not running the child just waits, and the parent's own onEnter will
    // reach it.
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(Node* child, bool cleanup) {
    // The exit and cleanup callbacks run while the child is still linked, so they can still reach
    // the parent.
    if (m_running) child->onExit();
    if (cleanup) child->cleanup();
    child->m_parent = nullptr;
    // Looked up after the callbacks, because they may change m_children and invalidate an iterator
    // taken earlier.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) m_children.erase(it);
    // Last, as this may destroy the child.
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->m_parent != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) { removeChild(getChildByTag(tag), cleanup); }

void Node::removeAllChildren(bool cleanup) {
    std::vector<Node*> children;
    // The list is emptied first, so callbacks that alter the children cannot disturb this loop.
    children.swap(m_children);
    for (Node* child : children) {
        if (m_running) child->onExit();
        if (cleanup) child->cleanup();
        child->m_parent = nullptr;
        child->release();
    }
}

void Node::removeFromParent(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

// Searches direct children only and returns the first match in the current list order, so
// duplicate tags hide one another.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : m_children)
        if (child->m_tag == tag) return child;
    return nullptr;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->m_parent != this) return;
    child->m_zOrder = zOrder;
    // A new arrival number puts the child above siblings with the same z-order, even when its own
    // z-order did not change.
    child->m_orderOfArrival = ++s_globalOrderOfArrival;
    m_reorderDirty = true;
}

void Node::sortAllChildren() {
    if (!m_reorderDirty) return;
    // Children given as (z, arrival) pairs (0, 5), (-1, 7), (0, 6) end up as (-1, 7), (0, 5), (0,
    // 6).
    std::stable_sort(m_children.begin(), m_children.end(), [](Node* a, Node* b) {
        if (a->m_zOrder != b->m_zOrder) return a->m_zOrder < b->m_zOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_reorderDirty = false;
}

Mat4 Node::nodeToParentTransform() const {
    Point anchorInPoints(m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height);
    Point origin = m_position;
    // A 100 by 50 node anchored at its centre and placed at (200, 100) has its corner at (150,
    // 75); with the anchor ignored, the added (50, 25) puts the corner at (200, 100) itself.
    if (m_ignoreAnchor) origin = origin + anchorInPoints;
    // parent <- translate(position) * rotate * scale * translate(-anchor)
    Mat4 t = Mat4::translation(origin.x, origin.y, 0);
    // m_rotation is in degrees and its sign is flipped: 90 becomes minus half pi. This and the
    // next steps are skipped when they would be identities.
    if (m_rotation != 0) t = t * Mat4::rotationZ(-m_rotation * static_cast<float>(M_PI) / 180.0f);
    if (m_scaleX != 1 || m_scaleY != 1) t = t * Mat4::scale(m_scaleX, m_scaleY, 1);
    if (anchorInPoints.x != 0 || anchorInPoints.y != 0) t = t * Mat4::translation(-anchorInPoints.x, -anchorInPoints.y, 0);
    return t;
}

Mat4 Node::nodeToWorldTransform() const {
    Mat4 t = nodeToParentTransform();
    // Each ancestor multiplies from the left, so a point passes through the nearest parent first
    // and the root last.
    for (Node* p = m_parent; p; p = p->m_parent) t = p->nodeToParentTransform() * t;
    return t;
}

Point Node::convertToNodeSpace(const Point& worldPoint) const {
    return nodeToWorldTransform().inverseAffine().transformPoint(worldPoint);
}

Point Node::convertToWorldSpace(const Point& nodePoint) const { return nodeToWorldTransform().transformPoint(nodePoint); }

Point Node::convertTouchToNodeSpace(Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Point Node::convertToNodeSpaceAR(const Point& worldPoint) const {
    // Shifts the origin to the anchor: in a 100 by 50 node anchored at its centre, (60, 30)
    // becomes (10, 5).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Point Node::convertTouchToNodeSpaceAR(Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

Point Node::getAnchorPointInPoints() const {
    return Point(m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height);
}

namespace {
// The bounds of the rectangle (0, 0, size) after a transform.
Rect transformedBounds(const Mat4& t, const Size& size) {
    // All four corners are needed because rotation can make any of them the extreme one; a 100 by
    // 50 node turned by 90 degrees has bounds 50 wide and 100 high.
    Point p[4] = {t.transformPoint(Point(0, 0)), t.transformPoint(Point(size.width, 0)),
                  t.transformPoint(Point(0, size.height)), t.transformPoint(Point(size.width, size.height))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Point& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}
}  // namespace

Rect Node::boundingBox() const { return transformedBounds(nodeToParentTransform(), m_contentSize); }

Rect Node::worldBoundingBox() const { return transformedBounds(nodeToWorldTransform(), m_contentSize); }

void Node::setUserObject(Ref* object) {
    // Retained before the old object is released, so setting the same object again cannot destroy
    // it in between.
    if (object) object->retain();
    safeRelease(m_userObject);
    m_userObject = object;
}

// True lets the touch go on to the children; Layer overrides this to ask its script.
bool Node::onPreTouch(Touch*, Event*, TouchPhase) { return true; }

bool Node::routeTouchToChildren(TouchWalk& walk) { return walk.visitChildren(this); }

void Node::sendScriptEvent(const char* event) {
    if (m_scriptHandler == 0) return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->executeNodeEvent(m_scriptHandler, event, this);
}

void Node::onEnter() {
    // Set before the children are walked: a child added by a callback is then entered by addChild
    // and, being absent from the copy below, is not entered twice.
    m_running = true;
    std::vector<Node*> children = m_children;
    for (Node* child : children) child->onEnter();
    // Starts whatever was scheduled or run while the node was not running, since such work is
    // added paused.
    resumeSchedulerAndActions();
    sendScriptEvent("enter");
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> children = m_children;
    for (Node* child : children) child->onEnterTransitionDidFinish();
    sendScriptEvent("enterTransitionFinish");
}

void Node::onExit() {
    // Runs the other way round from onEnter: this node pauses and its script hears "exit" before
    // the children leave.
    pauseSchedulerAndActions();
    m_running = false;
    sendScriptEvent("exit");
    std::vector<Node*> children = m_children;
    for (Node* child : children) child->onExit();
}

// Drops actions and scheduled callbacks for the whole subtree. A node removed without cleanup
// keeps them paused, and they continue when it enters again.
void Node::cleanup() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
    unscheduleAllSelectors();
    sendScriptEvent("cleanup");
    std::vector<Node*> children = m_children;
    for (Node* child : children) child->cleanup();
}

void Node::visit(Visitor& visitor) {
    // An invisible node hides its whole subtree, as the children are reached only from here.
    if (!m_visible) return;
    Mat4 saved = visitor.modelView;
    visitor.modelView = saved * nodeToParentTransform();
    sortAllChildren();
    size_t i = 0;
    // Children with negative z-order go behind the node's own drawing and the rest in front: for
    // -1, 0 and 2 the order is -1, the node, 0, 2.
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) m_children[i]->visit(visitor);
    draw(visitor);
    for (; i < m_children.size(); ++i) m_children[i]->visit(visitor);
    // Restored so that the next sibling starts from the parent's matrix.
    visitor.modelView = saved;
}

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

// The last argument asks for a paused start when the node is not running; onEnter resumes it.
void Node::scheduleUpdateWithPriority(int priority) { getScheduler()->scheduleUpdateForTarget(this, priority, !m_running); }

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdateForTarget(this); }

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    getScheduler()->schedule(selector, this, interval, !m_running);
}

void Node::unschedule(SEL_SCHEDULE selector) { getScheduler()->unschedule(selector, this); }

void Node::unscheduleAllSelectors() { getScheduler()->unscheduleAllForTarget(this); }

void Node::pauseSchedulerAndActions() {
    getScheduler()->pauseTarget(this);
    Director::getInstance()->getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    getScheduler()->resumeTarget(this);
    Director::getInstance()->getActionManager()->resumeTarget(this);
}

Action* Node::runAction(Action* action) {
    // As with scheduling, an action given to a node that is not running waits for onEnter.
    Director::getInstance()->getActionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

size_t Node::numberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

void Node::registerScriptHandler(int handler) {
    // The old handler is handed back to the engine first, so a node has at most one.
    unregisterScriptHandler();
    m_scriptHandler = handler;
}

void Node::unregisterScriptHandler() {
    if (m_scriptHandler == 0) return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->removeScriptHandler(m_scriptHandler);
    // Zero stands for no handler, which makes a repeated call, such as the destructor's, do
    // nothing.
    m_scriptHandler = 0;
}

}  // namespace engine
