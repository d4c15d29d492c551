/*
 * Shows child nodes through a clipped view and lets fingers drag, pinch and fling them. Each
 * container is a child node with a record in m_containers that holds its limits and its current
 * speed. Touches arrive through onPreTouch; a drag moves the containers and stores its last step,
 * and lifting the finger schedules a tick that repeats this step, ever smaller, until it is slow
 * or meets an edge. Drag, fling and zoom set positions through setContentOffset, which reports to
 * the delegate. As that call may change the list, records are looked up again by node.
 */
#include "ui/widgets/ContainerLayer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/engine/TouchDistance.h"
#include "platform/engine/TouchWalk.h"

using namespace engine;

namespace {
// Each fling tick keeps 95 percent of the step before it. A step of 10 falls to 1 or less after 45
// ticks, which is where kStopSpeed ends the fling if no edge did so earlier.
constexpr float kDeceleration = 0.95f;
constexpr float kStopSpeed = 1.0f;
const char* const kZoomKey = "zoomScale";

float length(const Point& p) { return std::sqrt(p.x * p.x + p.y * p.y); }
Point midpoint(const Point& a, const Point& b) { return Point((a.x + b.x) / 2, (a.y + b.y) / 2); }

// Holds a node across a delegate's call (which may run script code that removes it).
class Hold {
public:
    explicit Hold(Ref* ref) : m_ref(ref) { m_ref->retain(); }
    ~Hold() { m_ref->release(); }
    // A copy would release the node a second time without having retained it.
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Ref* m_ref;
};
}  // namespace

ContainerLayer* ContainerLayer::create() {
    // The layer is handed to the autorelease pool only after init succeeds; a failed one is still
    // owned here and can be deleted directly.
    auto* layer = new ContainerLayer;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

ContainerLayer* ContainerLayer::create(const Size& viewSize) {
    auto* layer = new ContainerLayer;
    if (!layer->initWithViewSize(viewSize)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

ContainerLayer::~ContainerLayer() = default;

bool ContainerLayer::init() { return initWithViewSize(Size(200, 200)); }

bool ContainerLayer::initWithViewSize(const Size& size) {
    setViewSize(size);
    setTouchEnabled(true);
    m_touches = TouchSet();
    m_touchLength = 0;
    m_delegate = nullptr;
    return true;
}

// The content size always follows the view size here, so both describe the same area. Containers
// already added are not moved or clamped again.
void ContainerLayer::setViewSize(const Size& size) {
    m_viewSize = size;
    setContentSize(size);
}

// The pointer goes into the vector and is valid only until a record is added or erased. Do not
// keep it across a delegate call; search again instead.
ContainerLayer::container* ContainerLayer::find(const Node* node) {
    for (container& c : m_containers)
        if (c.node == node) return &c;
    return nullptr;
}

const ContainerLayer::container* ContainerLayer::findContainer(const Node* node) const {
    for (const container& c : m_containers)
        if (c.node == node) return &c;
    return nullptr;
}

void ContainerLayer::addContainer(Node* node, bool zoomable, bool scrollable, int direction, bool bounceable,
                                  float maxScale, float minScale, float moveRatio, float spare) {
    // A node that belongs to another parent is refused. One that is already a child of this layer
    // only gets a record.
    if (!node || (node->getParent() && node->getParent() != this)) return;
    node->ignoreAnchorPointForPosition(false);
    // With the anchor at the lower left corner the node's position is its scroll offset, and
    // scaling grows it from that corner. minContainerOffset and maxContainerOffset rely on this.
    node->setAnchorPoint(Point(0, 0));
    if (!node->getParent()) addChild(node);
    setViewSize(m_viewSize);
    m_containers.push_back(container{node, zoomable, scrollable, direction, bounceable, maxScale, minScale, moveRatio,
                                     spare, Point(), false});
}

// Does nothing for a child that has no record. The node may be destroyed by removeChild when the
// layer held the last reference.
void ContainerLayer::removeContainer(Node* node) {
    auto it = std::find_if(m_containers.begin(), m_containers.end(),
                           [node](const container& c) { return c.node == node; });
    if (it == m_containers.end()) return;
    m_containers.erase(it);
    removeChild(node, true);
}

void ContainerLayer::dropRecordsOf(const Node* node) {
    m_containers.erase(std::remove_if(m_containers.begin(), m_containers.end(),
                                      [node](const container& c) { return c.node == node; }),
                       m_containers.end());
    // The zoom tween runs on the layer, not on the node, so it would go on after the node is gone.
    // Clearing the target makes updateTweenAction ignore its remaining steps.
    if (m_zoomTweenNode == node) m_zoomTweenNode = nullptr;
}

void ContainerLayer::removeChild(Node* child, bool cleanup) {
    // Records go before the base class removes the child, while getParent still identifies it as
    // ours. A later tick could otherwise reach a freed node.
    if (child && child->getParent() == this) dropRecordsOf(child);
    Layer::removeChild(child, cleanup);
}

void ContainerLayer::removeAllChildren(bool cleanup) {
    m_containers.clear();
    m_zoomTweenNode = nullptr;
    Layer::removeAllChildren(cleanup);
}

Node* ContainerLayer::getContainer(size_t index) const {
    return index < m_containers.size() ? m_containers[index].node : nullptr;
}

// In world coordinates, to match the touch locations it is tested against and the clip it is
// passed to.
Rect ContainerLayer::getViewRect() const { return ScissorClip::normalized(worldViewRect(this, m_viewSize)); }

bool ContainerLayer::isFlinging() const {
    // Whether the tick is scheduled is the only sign of a running fling; there is no separate
    // flag. The const_cast is there because the scheduler identifies its target by a non-const
    // pointer.
    return getScheduler()->isScheduled(schedule_selector(ContainerLayer::deaccelerateScrolling),
                                       const_cast<ContainerLayer*>(this));
}

// Offsets and zoom

float ContainerLayer::getZoomScale(Node* node) const { return node ? node->getScaleX() : 1.0f; }

void ContainerLayer::setZoomScale(Node* node, float scale) {
    container* c = find(node);
    if (!c || node->getScaleX() == scale) return;
    Hold hold(node);
    Point centre = m_touchLength == 0 ? convertToWorldSpace(Point(m_viewSize.width / 2, m_viewSize.height / 2))
                                      : m_touchPoint;
    // Remembers which point of the node lies under the centre, so that the same point can be
    // brought back after scaling. With an unscaled layer at the world's origin, a 200 wide view
    // and a node at x 0, the centre is 100; scaling from 1 to 1.5 carries that point to 150, so
    // the offset is -50 and the node ends at x -50.
    Point old = node->convertToNodeSpace(centre);
    // A scale outside the limits is cut, not refused: with 0.5 to 1.5, asking for 3 gives 1.5.
    node->setScale(std::max(c->minScale, std::min(c->maxScale, scale)));
    Point moved = node->convertToWorldSpace(old);
    Point offset = centre - moved;
    if (m_delegate) m_delegate->scrollViewDidZoom(this);
    // The position is read after the zoom report, so a move the delegate made is kept and the
    // correction is added to it. The delegate thus hears of the zoom first and then of a scroll.
    setContentOffset(node->getPosition() + offset, node, false);
}

void ContainerLayer::setZoomScale(Node* node, float scale, bool animated) {
    if (animated)
        setZoomScaleInDuration(node, scale, kAnimationSeconds);
    else
        setZoomScale(node, scale);
}

void ContainerLayer::setZoomScaleInDuration(Node* node, float scale, float seconds) {
    if (!find(node)) return;
    if (seconds <= 0) {
        setZoomScale(node, scale);
        return;
    }
    if (node->getScaleX() == scale) return;
    // The layer remembers one node as the target for zoom tweens, and the tween delivers its
    // values to updateTweenAction.
    m_zoomTweenNode = node;
    runAction(ActionTween::create(seconds, kZoomKey, node->getScaleX(), scale));
}

void ContainerLayer::updateTweenAction(float value, const std::string& key) {
    if (key == kZoomKey && m_zoomTweenNode) setZoomScale(m_zoomTweenNode, value);
}

void ContainerLayer::setContentOffset(const Point& offset, Node* node, bool animated) {
    if (!node) return;
    if (animated) {
        setContentOffsetInDuration(offset, node, kAnimationSeconds);
        return;
    }
    // The offset is applied as given, without limits; callers clamp beforehand or call
    // relocateContainer later.
    node->setPosition(offset);
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ContainerLayer::setContentOffsetInDuration(const Point& offset, Node* node, float seconds) {
    if (!node) return;
    node->runAction(Sequence::create(MoveTo::create(seconds, offset),
                                     CallFunc::create(this, callfunc_selector(ContainerLayer::stoppedAnimatedScroll))));
    // The MoveTo changes the position without passing through setContentOffset, so this tick
    // reports the scrolling while it runs. The CallFunc at the end of the sequence removes the
    // tick.
    schedule(schedule_selector(ContainerLayer::performedAnimatedScroll));
}

void ContainerLayer::performedAnimatedScroll(float) {
    // A finger has taken over, and its moves are reported by setContentOffset.
    if (m_dragging) {
        unschedule(schedule_selector(ContainerLayer::performedAnimatedScroll));
        return;
    }
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ContainerLayer::stoppedAnimatedScroll() {
    unschedule(schedule_selector(ContainerLayer::performedAnimatedScroll));
    // One last report, so that the delegate also learns the final position.
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

Point ContainerLayer::maxContainerOffset(Node*) const { return Point(0, 0); }

Point ContainerLayer::minContainerOffset(Node* node) const {
    if (!node) return Point();
    const Size& s = node->getContentSize();
    // The offset at which the far edges meet. A 200 wide view over 500 wide content gives -300 at
    // scale 1 and -550 at scale 1.5. Content smaller than the view gives a positive value, above
    // the maximum of 0.
    return Point(m_viewSize.width - s.width * node->getScaleX(), m_viewSize.height - s.height * node->getScaleY());
}

void ContainerLayer::relocateContainer(Node* node, bool animated) {
    const container* c = find(node);
    if (!c) return;
    Point lower = minContainerOffset(node), upper = maxContainerOffset(node);
    Point p = node->getPosition();
    float x = p.x, y = p.y;
    // The order of min and max differs between the axes on purpose to be kept: it settles content
    // smaller than the view. For 100 in a view of 200 the lower bound is 100 and the upper 0, so x
    // ends at 0 (left) and y at 100 (top).
    if (c->direction == 0 || c->direction == 2) x = std::min(std::max(p.x, lower.x), upper.x);
    if (c->direction == 1 || c->direction == 2) y = std::max(std::min(p.y, upper.y), lower.y);
    if (x == p.x && y == p.y) return;
    setContentOffset(Point(x, y), node, animated);
}

// Fling

bool ContainerLayer::flingStep(Node* node) {
    container* record = find(node);
    // A node without a record counts as finished.
    if (!record) return true;
    container& c = *record;
    Hold hold(node);
    // The unclamped position is kept beside target, because the edge tests below need to see how
    // far the step would have gone.
    Point next = node->getPosition() + c.scrollDistance;
    Point upper, lower;
    Point target = next;
    if (!c.bounceable) {
        upper = maxContainerOffset(node);
        lower = minContainerOffset(node);
        // The clamp uses the unscaled content size, the stop test the scaled one.
        const Size& s = node->getContentSize();
        float spanX = m_viewSize.width - s.width, spanY = m_viewSize.height - s.height;
        // Holds for content on either side of the view's size: 500 in a view of 200 gives the
        // range -300 to 0, and 100 gives 0 to 100.
        target.x = std::max(std::min(spanX, 0.0f), std::min(std::max(spanX, 0.0f), next.x));
        target.y = std::max(std::min(spanY, 0.0f), std::min(std::max(spanY, 0.0f), next.y));
    } else {
        upper = m_maxInset;
        lower = m_minInset;
    }
    c.scrollDistance = c.scrollDistance * kDeceleration;
    // Speed and direction are copied now because the record may be gone after the next call.
    Point distance = c.scrollDistance;
    int direction = c.direction;
    setContentOffset(target, node, false);  // the delegate may change the list: c is not used after

    bool slow = std::fabs(distance.x) <= kStopSpeed && std::fabs(distance.y) <= kStopSpeed;
    // Exactly reaching an edge counts as being out, so a container lying at its limit stops at
    // once instead of ticking on until it is slow.
    bool outX = next.x > upper.x || next.x < lower.x || next.x == upper.x || next.x == lower.x;
    bool outY = next.y > upper.y || next.y < lower.y || next.y == upper.y || next.y == lower.y;
    bool stopped = slow;
    // Only the axis the container scrolls along may end the fling; when it scrolls along both, the
    // first edge met ends it for both.
    if (direction == 0)
        stopped = slow || outX;
    else if (direction == 1)
        stopped = slow || outY;
    else
        stopped = slow || outX || outY;
    if (!stopped) return false;
    // Glides back inside the limits when the fling ended beyond them, and does nothing when the
    // position already fits.
    relocateContainer(node, true);
    if (container* still = find(node)) still->moving = false;
    return true;
}

void ContainerLayer::deaccelerateScrolling(float) {
    // A delegate called from a step may remove this layer, and the loop still reads its members
    // afterwards.
    Hold hold(this);
    if (m_dragging) {
        unschedule(schedule_selector(ContainerLayer::deaccelerateScrolling));
        return;
    }
    // By node, not by position: a delegate may change the list while a container moves.
    std::vector<Node*> nodes;
    for (const container& c : m_containers)
        if (c.moving) nodes.push_back(c.node);
    for (Node* node : nodes) {
        // An earlier step's delegate may have removed this node. find compares addresses only, so
        // nothing is read from it before its record is confirmed.
        const container* c = find(node);
        if (c && c->moving) flingStep(node);
    }
    if (std::none_of(m_containers.begin(), m_containers.end(), [](const container& c) { return c.moving; }))
        unschedule(schedule_selector(ContainerLayer::deaccelerateScrolling));
}

// Touches

void ContainerLayer::forgetTouches() {
    // Once hidden, the layer ignores the end of a touch, so a touch kept here would stay counted
    // and block or distort the next gesture.
    m_touches = TouchSet();
    m_dragging = false;
    m_touchMoved = false;
}

void ContainerLayer::setVisible(bool visible) {
    Layer::setVisible(visible);
    if (!visible) forgetTouches();
}

void ContainerLayer::setTouchEnabled(bool enabled) {
    Layer::setTouchEnabled(enabled);
    if (!enabled) forgetTouches();
}

void ContainerLayer::registerWithTouchDispatcher() {
    // The final false leaves the touch unswallowed, so other handlers receive it too until a drag
    // begins.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, false);
}

// A script touch handler still gets its pre-touch phases, and may hide the children too.
bool ContainerLayer::onPreTouch(Touch* touch, Event* event, TouchPhase phase) {
    Hold hold(this);
    bool open = true;
    switch (phase) {
        case TouchPhase::Began: open = onPreTouchBegan(touch); break;
        case TouchPhase::Moved: onPreTouchMoved(touch); break;
        case TouchPhase::Ended: onPreTouchEnded(touch); break;
        case TouchPhase::Cancelled: onPreTouchCancelled(touch); break;
    }
    // The base class is called first so that it runs even when this layer refuses the touch; with
    // the operands swapped it would be skipped.
    return Layer::onPreTouch(touch, event, phase) && open;
}

bool ContainerLayer::onPreTouchBegan(Touch* touch) {
    if (!isVisible()) return false;
    // Once a drag is under way, further fingers are refused, so it cannot turn into a pinch.
    if (m_touches.size() >= kMaxTouches || m_touchMoved) return false;
    if (m_containers.empty() || !getViewRect().containsPoint(touch->getLocation())) return false;
    if (!m_touches.contains(touch)) m_touches.add(touch);
    if (m_touches.size() == 1) {
        m_touchPoint = convertTouchToNodeSpace(touch);
        m_touchMoved = false;
        m_dragging = true;
        // Takes the speed out of a fling that this finger caught. A container still marked as
        // moving then stops at the first tick of the next fling unless the new drag gives it a
        // step.
        for (container& c : m_containers) c.scrollDistance = Point();
        // Zero means that no pinch has set a distance, and setZoomScale then zooms about the
        // middle of the view.
        m_touchLength = 0;
    } else if (m_touches.size() == 2) {
        Touch* a = m_touches.at(0);
        Touch* b = m_touches.at(1);
        m_touchPoint = midpoint(convertTouchToNodeSpace(a), convertTouchToNodeSpace(b));
        m_touchLength = length(a->getLocation() - b->getLocation());
        // Stays false when one of the two fingers lifts, so the remaining finger moves nothing
        // until all are up and a new touch starts.
        m_dragging = false;
    }
    return true;
}

void ContainerLayer::onPreTouchMoved(Touch* touch) {
    if (!isVisible() || !m_touches.contains(touch)) return;
    if (m_touches.size() == 2 && !m_dragging) {
        pinch();
        return;
    }
    if (m_touches.size() != 1 || !m_dragging) return;
    Point newPoint = convertTouchToNodeSpace(touch);
    Point move = newPoint - m_touchPoint;
    // Small movements count as a tap until the finger has gone far enough from where it went down.
    // Once m_touchMoved is set the threshold no longer applies.
    if (!m_touchMoved && pointsToInches(length(move)) < kDragThresholdInches) return;
    Director::getInstance()->getTouchDispatcher()->cancelOtherHandlers(touch, nullptr, this);
    // The move that crosses the threshold is dropped, so the content does not jump by that
    // distance; scrolling starts from the finger's present place.
    if (!m_touchMoved) move = Point();
    m_touchPoint = newPoint;
    m_touchMoved = true;
    dragContainers(move);
}

void ContainerLayer::dragContainers(const Point& move) {
    Rect r = getViewRect();
    // By node, not by position: a delegate may change the list while a container moves.
    std::vector<Node*> nodes;
    for (const container& c : m_containers)
        if (c.scrollable) nodes.push_back(c.node);
    for (Node* node : nodes) {
        container* c = find(node);
        if (!c || !c->scrollable) continue;
        Point pos = node->getPosition();
        Point d;
        if (c->direction == 0) {
            // The ratio lets containers follow the same finger at different speeds: a move of 10
            // with a ratio of 0.5 shifts by 5.
            d = Point(move.x * c->moveRatio, 0);
            if (!c->bounceable) {
                // Both tests take the same x; the lower bound uses the unscaled width.
                float x = pos.x + d.x;
                // Shortens the step to end on the edge: from -3 a step of 5 would reach 2, so it
                // becomes 3 and the container stops at 0.
                if (x > 0) d.x -= x;
                float lower = r.size.width - node->getContentSize().width;
                if (lower > x) d.x += lower - x;
            }
        } else if (c->direction == 1) {
            d = Point(0, move.y * c->moveRatio);
            if (!c->bounceable) {
                float y = pos.y + d.y;
                if (y > 0) d.y -= y;
                float lower = r.size.height - node->getContentSize().height;
                if (lower > y) d.y += lower - y;
            }
        } else {
            // Neither axis is limited during such a drag, even without bouncing; the clamp in
            // flingStep applies only once the finger is up.
            d = Point(move.x * c->moveRatio, move.y * c->moveRatio);
        }
        // The last step of the drag becomes the first step of the fling. It is stored before the
        // move, because the record may be gone once the delegate has been called.
        c->scrollDistance = d;
        c->moving = true;
        Hold hold(node);
        setContentOffset(pos + d, node, false);
    }
}

// The scale follows the fingers' distance against their distance when the second went
// down; two fingers on one spot give no ratio.
void ContainerLayer::pinch() {
    if (m_touchLength <= 0) return;
    float len = length(m_touches.at(0)->getLocation() - m_touches.at(1)->getLocation());
    std::vector<Node*> nodes;
    for (const container& c : m_containers)
        if (c.zoomable) nodes.push_back(c.node);
    for (Node* node : nodes)
        if (find(node)) setZoomScale(node, getZoomScale(node) * len / m_touchLength);
}

void ContainerLayer::onPreTouchEnded(Touch* touch) {
    if (!isVisible() || !m_touches.contains(touch)) return;
    // Only the last finger of a real drag starts a fling; a tap or the end of a pinch does not.
    // The delegate can prevent it by answering false.
    if (m_touches.size() == 1 && m_touchMoved) {
        if (!m_delegate || m_delegate->scrollViewMoveEnd(this))
            schedule(schedule_selector(ContainerLayer::deaccelerateScrolling));
    }
    m_touches.remove(touch);
    if (m_touches.empty()) {
        // Has to be false before the first fling tick, since deaccelerateScrolling unschedules
        // itself while a drag is on.
        m_dragging = false;
        m_touchMoved = false;
    }
}

// Ends the touch without asking the delegate and without a fling. Unlike the normal end it also
// works on a hidden layer.
void ContainerLayer::onPreTouchCancelled(Touch* touch) {
    if (!m_touches.contains(touch)) return;
    m_touches.remove(touch);
    if (m_touches.empty()) {
        m_dragging = false;
        m_touchMoved = false;
    }
}

// Children: topmost first, items of a container only while they overlap the layer; the
// first child that takes the touch ends the search.
bool ContainerLayer::routeTouchToChildren(TouchWalk& walk) {
    Rect bounds = worldBoundingBox();
    return walk.visitChildren(
        this,
        [bounds](Node* child) -> TouchChildFilter {
            return [child, bounds](Node* node) {
                // Only a container's direct children are measured against the layer; nodes at
                // other depths pass this filter.
                return node->getParent() != child || node->worldBoundingBox().intersectsRect(bounds);
            };
        },
        true);
}

void ContainerLayer::visit(Visitor& visitor) {
    if (!isVisible()) return;
    // The rectangle is computed on every visit, so the clip follows a layer that moves. begin and
    // end must stay paired around the drawing, which is why the visibility test returns before
    // begin.
    m_clip.begin(getViewRect());
    Layer::visit(visitor);
    m_clip.end();
}
