#pragma once
// A layer that shows one container node through a view rectangle and lets the user drag
// it, fling it with inertia, bounce it back into range and pinch-zoom it. Directions:
// -1 none, 0 horizontal, 1 vertical, 2 both. The container's offset is its position; its
// range runs from (0, 0) down to the view size less the container's scaled size.
//
// Touches reach it as a one-by-one delegate (priority 0, not swallowing): one finger that
// begins inside the view drags once it has moved 7/160 inch, two fingers pinch, a third
// is refused. The delegate hears every scroll and zoom, the start of each drag, and its
// end: an answer of true means the delegate took the end over, false lets the container
// fling on.

#include "platform/engine/Layer.h"
#include "platform/engine/ScissorClip.h"
#include "platform/engine/Touch.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
    virtual void scrollViewMoveStart(ScrollView* view) { (void)view; }
    virtual bool scrollViewMoveEnd(ScrollView* view) { (void)view; return false; }
};

enum ScrollViewDirection {
    kScrollViewDirectionNone = -1,
    kScrollViewDirectionHorizontal = 0,
    kScrollViewDirectionVertical = 1,
    kScrollViewDirectionBoth = 2,
};

class ScrollView : public Layer {
public:
    // A view of that size over the container (a new empty layer when null).
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);  // autoreleased
    ~ScrollView() override;

    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }  // not owned
    ScrollViewDelegate* getDelegate() const { return m_delegate; }

    // The container replaces the one before (which leaves the view); null is ignored.
    void setContainer(Node* container);
    Node* getContainer() const { return m_container; }
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }
    void setDirection(int direction) { m_direction = direction; }
    int getDirection() const { return m_direction; }
    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    bool isBounceable() const { return m_bounceable; }
    void setClippingToBounds(bool clipping) { m_clipping = clipping; }
    bool isClippingToBounds() const { return m_clipping; }

    // Unless bounceable, offsets are kept in range. Animated: a 0.15-second move.
    void setContentOffset(const Point& offset, bool animated = false);
    void setContentOffsetInDuration(const Point& offset, float seconds);
    Point getContentOffset() const;
    Point minContainerOffset() const;
    Point maxContainerOffset() const { return Point(0, 0); }

    // Zooms about the view's centre (or the pinch's centre), within the scale limits.
    void setZoomScale(float scale);
    float getZoomScale() const;
    void setMinScale(float scale) { m_minScale = scale; }
    void setMaxScale(float scale) { m_maxScale = scale; }
    float getMinScale() const { return m_minScale; }
    float getMaxScale() const { return m_maxScale; }

    bool isDragging() const { return m_dragging; }
    bool isTouchMoved() const { return m_touchMoved; }
    // The view rectangle in world coordinates.
    Rect getViewRect() const;

    void setVisible(bool visible) override;
    void setTouchEnabled(bool enabled) override;
    void registerWithTouchDispatcher() override;
    void visit(Visitor& visitor) override;
    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;

private:
    ScrollView() = default;
    bool initWithViewSize(const Size& size, Node* container);
    void forgetTouches();
    Point clamped(const Point& offset) const;
    void relocateContainer(bool animated);
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll();
    void didScroll();

    ScrollViewDelegate* m_delegate = nullptr;
    Node* m_container = nullptr;  // a child, retained
    Size m_viewSize;
    int m_direction = kScrollViewDirectionBoth;
    bool m_bounceable = true;
    bool m_clipping = true;
    float m_minScale = 0.5f, m_maxScale = 2.0f;
    TouchSet m_touches;
    Point m_touchPoint;
    Point m_scrollDistance;
    float m_touchLength = 0;
    bool m_dragging = false;
    bool m_touchMoved = false;
    ScissorClip m_clip;
};

}  // namespace engine
