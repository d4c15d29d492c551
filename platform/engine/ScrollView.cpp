/*
 * Scrolls and zooms a container node behind a clipped view rectangle. The container's position is
 * the scroll offset and its scale the zoom, so no second copy of either is kept. One finger drags
 * through setContentOffset(); on release the last drag step becomes the speed of a glide run by
 * deaccelerateScrolling(), which ends by bringing the container back into range. Two fingers zoom
 * through setZoomScale(). Delegate calls may drop the last outside reference to the view, so
 * methods that go on using it afterwards retain it first.
 */
#include "platform/engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Action.h"
#include "platform/engine/Director.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/engine/TouchDistance.h"

namespace engine {

namespace {
constexpr float kAnimationSeconds = 0.15f;
constexpr float kDeceleration = 0.95f;
// In points per tick, tested on each axis. A glide starting at 10 is down to this after 45 ticks
// of kDeceleration.
constexpr float kStopSpeed = 1.0f;

float length(const Point& p) { return std::sqrt(p.x * p.x + p.y * p.y); }
Point midpoint(const Point& a, const Point& b) { return Point((a.x + b.x) / 2, (a.y + b.y) / 2); }
}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView;
    view->initWithViewSize(viewSize, container);
    view->autorelease();
    return view;
}

ScrollView::~ScrollView() { safeRelease(m_container); }

bool ScrollView::initWithViewSize(const Size& size, Node* container) {
    setViewSize(size);
    setContainer(container ? container : Layer::create());
    setTouchMode(TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == m_container) return;
    // This reference is separate from the one held as a child, and the destructor gives it back.
    container->retain();
    if (m_container) {
        removeChild(m_container, true);
        m_container->release();
    }
    m_container = container;
    // With the anchor at its lower left corner, the container's position is that corner at every
    // scale, which the offset limits rely on.
    m_container->ignoreAnchorPointForPosition(false);
    m_container->setAnchorPoint(Point(0, 0));
    addChild(m_container);
}

void ScrollView::setViewSize(const Size& size) {
    m_viewSize = size;
    setContentSize(size);
}

Point ScrollView::getContentOffset() const { return m_container->getPosition(); }

// A view 100 wide over content 300 wide gives -200 at scale 1 and -500 at scale 2. Content smaller
// than the view gives a positive value.
Point ScrollView::minContainerOffset() const {
    const Size& s = m_container->getContentSize();
    return Point(m_viewSize.width - s.width * m_container->getScaleX(),
                 m_viewSize.height - s.height * m_container->getScaleY());
}

Point ScrollView::clamped(const Point& offset) const {
    // When the content is smaller than the view, lower exceeds upper; taking the smaller of the
    // two pins the offset to upper. With limits -200 and 0, an offset of -250 becomes -200.
    Point lower = minContainerOffset(), upper = maxContainerOffset();
    return Point(std::max(std::min(offset.x, upper.x), std::min(lower.x, upper.x)),
                 std::max(std::min(offset.y, upper.y), std::min(lower.y, upper.y)));
}

void ScrollView::didScroll() {
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Point& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationSeconds);
        return;
    }
    m_container->setPosition(m_bounceable ? offset : clamped(offset));
    didScroll();
}

void ScrollView::setContentOffsetInDuration(const Point& offset, float seconds) {
    // Ends an earlier animated scroll first, so two moves do not pull at the container together.
    m_container->stopAllActions();
    m_container->runAction(Sequence::create(MoveTo::create(seconds, m_bounceable ? offset : clamped(offset)),
                                            CallFunc::create(this, callfunc_selector(ScrollView::stoppedAnimatedScroll))));
    // The action moves the container without going through setContentOffset(), so this timer tells
    // the delegate about the steps in between.
    schedule(schedule_selector(ScrollView::performedAnimatedScroll));
}

void ScrollView::performedAnimatedScroll(float) {
    if (m_dragging) {
        unschedule(schedule_selector(ScrollView::performedAnimatedScroll));
        return;
    }
    didScroll();
}

void ScrollView::stoppedAnimatedScroll() {
    unschedule(schedule_selector(ScrollView::performedAnimatedScroll));
    didScroll();
}

float ScrollView::getZoomScale() const { return m_container->getScaleX(); }

void ScrollView::setZoomScale(float scale) {
    scale = std::max(m_minScale, std::min(m_maxScale, scale));
    if (m_container->getScaleX() == scale) return;
    // The zoom keeps one point still: the middle of the pinch, or the centre of the view when
    // there is no pinch length. From position 0 in a view 100 wide, going from scale 1 to 2 moves
    // the content under 50 to 100, so the container is shifted by -50.
    Point centre = m_touchLength == 0 ? convertToWorldSpace(Point(m_viewSize.width / 2, m_viewSize.height / 2))
                                      : convertToWorldSpace(m_touchPoint);
    Point old = m_container->convertToNodeSpace(centre);
    m_container->setScale(scale);
    Point moved = m_container->convertToWorldSpace(old);
    Point offset = convertToNodeSpace(centre) - convertToNodeSpace(moved);
    retain();
    if (m_delegate) m_delegate->scrollViewDidZoom(this);
    setContentOffset(m_container->getPosition() + offset);
    release();
}

void ScrollView::relocateContainer(bool animated) {
    Point p = m_container->getPosition(), target = clamped(p);
    // An axis that may not scroll keeps its present position, even outside the limits.
    if (m_direction == kScrollViewDirectionHorizontal) target.y = p.y;
    if (m_direction == kScrollViewDirectionVertical) target.x = p.x;
    if (m_direction == kScrollViewDirectionNone) target = p;
    if (target != p) setContentOffset(target, animated);
}

void ScrollView::deaccelerateScrolling(float) {
    if (m_dragging) {
        unschedule(schedule_selector(ScrollView::deaccelerateScrolling));
        return;
    }
    Point next = m_container->getPosition() + m_scrollDistance;
    m_scrollDistance = m_scrollDistance * kDeceleration;
    retain();
    setContentOffset(next);
    Point lower = minContainerOffset(), upper = maxContainerOffset();
    bool slow = std::fabs(m_scrollDistance.x) <= kStopSpeed && std::fabs(m_scrollDistance.y) <= kStopSpeed;
    // Tests the unclamped step, so a glide also stops at the edge when bouncing is off;
    // relocateContainer() then finds nothing to correct.
    bool outside = next.x > upper.x || next.y > upper.y || next.x < std::min(lower.x, upper.x) ||
                   next.y < std::min(lower.y, upper.y);
    if (slow || outside) {
        unschedule(schedule_selector(ScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
    release();
}

Rect ScrollView::getViewRect() const { return ScissorClip::normalized(worldViewRect(this, m_viewSize)); }

// A touch whose end never arrived would leave m_touchMoved set, and touchBegan() would then refuse
// every new touch.
void ScrollView::forgetTouches() {
    m_touches = TouchSet();
    m_dragging = false;
    m_touchMoved = false;
}

void ScrollView::setVisible(bool visible) {
    Layer::setVisible(visible);
    if (!visible) forgetTouches();
}

void ScrollView::setTouchEnabled(bool enabled) {
    Layer::setTouchEnabled(enabled);
    if (!enabled) forgetTouches();
}

void ScrollView::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, false);
}

void ScrollView::visit(Visitor& visitor) {
    if (!isVisible()) return;
    if (m_clipping) m_clip.begin(getViewRect());
    Layer::visit(visitor);
    if (m_clipping) m_clip.end();
}

bool ScrollView::touchBegan(Touch* touch, Event*) {
    // Takes two touches at most, and no second one once a drag has moved, so a drag cannot turn
    // into a pinch.
    if (!isVisible() || m_touches.size() > 1 || m_touchMoved) return false;
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    m_touches.add(touch);
    if (m_touches.size() == 1) {
        m_touchPoint = convertTouchToNodeSpace(touch);
        m_touchMoved = false;
        // Makes a glide that is still running unschedule itself on its next tick, so a touch
        // catches the moving content.
        m_dragging = true;
        m_scrollDistance = Point();
        m_touchLength = 0;
    } else {
        m_touchPoint = midpoint(convertTouchToNodeSpace(m_touches.at(0)), convertTouchToNodeSpace(m_touches.at(1)));
        m_touchLength = length(m_touches.at(0)->getLocation() - m_touches.at(1)->getLocation());
        m_dragging = false;
    }
    return true;
}

void ScrollView::touchMoved(Touch* touch, Event*) {
    if (!isVisible() || !m_touches.contains(touch)) return;
    if (m_touches.size() == 2 && !m_dragging) {
        float len = length(m_touches.at(0)->getLocation() - m_touches.at(1)->getLocation());
        // Two touches on the same spot have length 0, which cannot serve as the divisor.
        if (m_touchLength > 0) setZoomScale(getZoomScale() * len / m_touchLength);
        return;
    }
    // After a pinch, the finger that stays down does nothing: m_dragging remains false until a new
    // first touch.
    if (m_touches.size() != 1 || !m_dragging) return;
    Point newPoint = convertTouchToNodeSpace(touch);
    Point move = newPoint - m_touchPoint;
    if (!m_touchMoved && pointsToInches(length(move)) < kDragThresholdInches) return;
    retain();
    if (!m_touchMoved && m_delegate) m_delegate->scrollViewMoveStart(this);
    // The step that passes the threshold only sets the starting point, so the content does not
    // jump. If it is passed at 12 points and the finger goes on to 15, the content moves 3.
    if (!m_touchMoved) move = Point();
    m_touchPoint = newPoint;
    m_touchMoved = true;
    if (m_direction == kScrollViewDirectionHorizontal) move.y = 0;
    if (m_direction == kScrollViewDirectionVertical) move.x = 0;
    if (m_direction == kScrollViewDirectionNone) move = Point();
    m_scrollDistance = move;
    setContentOffset(m_container->getPosition() + move);
    release();
}

void ScrollView::touchEnded(Touch* touch, Event*) {
    if (!m_touches.contains(touch)) return;
    retain();
    if (m_touches.size() == 1 && m_touchMoved && isVisible()) {
        // A delegate that returns true takes over the movement, and no glide starts.
        bool takenOver = m_delegate && m_delegate->scrollViewMoveEnd(this);
        if (!takenOver) schedule(schedule_selector(ScrollView::deaccelerateScrolling));
    }
    m_touches.remove(touch);
    if (m_touches.empty()) {
        // Must be false before the glide's first tick, which would otherwise unschedule itself.
        m_dragging = false;
        m_touchMoved = false;
    }
    release();
}

// Ends the touch without a glide and without asking the delegate.
void ScrollView::touchCancelled(Touch* touch, Event*) {
    if (!m_touches.contains(touch)) return;
    m_touches.remove(touch);
    if (m_touches.empty()) {
        m_dragging = false;
        m_touchMoved = false;
    }
}

}  // namespace engine
