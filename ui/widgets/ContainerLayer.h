#pragma once
// A layer that shows several pieces of content (containers: nodes added as its children)
// through one clipped view rectangle and lets the user drag them, fling them with inertia,
// bounce them back into range and pinch-zoom them. Each container has its own direction
// (-1 none, 0 horizontal, 1 vertical, 2 both), move ratio, zoom range and bounce setting;
// one drag moves every scrollable container, each by its own rules.
//
// Touches are followed through the pre-touch hook, so the layer sees each touch before its
// children: a touch that moves less than 7/160 inch reaches them as a tap, one that moves
// further becomes a drag and every other holder of the touch gets its cancel. A cancelled
// touch is dropped like an ended one, without a fling. Items of a container are offered
// touches only while they overlap the layer.
//
// Drawing is clipped to the view rectangle like MaskLayer's, always.

#include <string>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/Layer.h"
#include "platform/engine/ScissorClip.h"
#include "ui/widgets/ContainerLayerDelegate.h"

class ContainerLayer : public engine::Layer, public engine::ActionTweenDelegate {
public:
    struct container {
        engine::Node* node;  // a child of the layer
        bool zoomable;
        bool scrollable;
        int direction;
        bool bounceable;
        float maxScale;
        float minScale;
        float moveRatio;  // the content moves moveRatio times the finger's movement
        float spare;      // kept as given
        engine::Point scrollDistance;  // the last step, the fling's velocity
        bool moving;      // being flung
    };

    static constexpr int kMaxTouches = 3;
    static constexpr float kAnimationSeconds = 0.15f;

    static ContainerLayer* create();  // 200 x 200; autoreleased; null if it cannot start
    static ContainerLayer* create(const engine::Size& viewSize);
    ~ContainerLayer() override;

    bool init();
    bool initWithViewSize(const engine::Size& size);
    // The view's size, which is also the layer's content size.
    void setViewSize(const engine::Size& size);
    const engine::Size& getViewSize() const { return m_viewSize; }

    // A null node, or one that already has another parent, is ignored.
    void addContainer(engine::Node* node, bool zoomable, bool scrollable, int direction, bool bounceable,
                      float maxScale, float minScale, float moveRatio, float spare);
    // Removes the node's first record and the node; a node that is no container changes
    // nothing.
    void removeContainer(engine::Node* node);
    // The node of the record at index; null past the end.
    engine::Node* getContainer(size_t index) const;
    size_t getContainerCount() const { return m_containers.size(); }
    const container* findContainer(const engine::Node* node) const;

    // The view rectangle in world coordinates, turned the right way.
    engine::Rect getViewRect() const;

    float getZoomScale(engine::Node* node) const;
    void setZoomScale(engine::Node* node, float scale);
    void setZoomScale(engine::Node* node, float scale, bool animated);
    void setZoomScaleInDuration(engine::Node* node, float scale, float seconds);
    void setContentOffset(const engine::Point& offset, engine::Node* node, bool animated);
    void setContentOffsetInDuration(const engine::Point& offset, engine::Node* node, float seconds);
    // Moves a container back into its range.
    void relocateContainer(engine::Node* node, bool animated);
    engine::Point maxContainerOffset(engine::Node* node) const;
    engine::Point minContainerOffset(engine::Node* node) const;

    void setDelegate(ContainerLayerDelegate* delegate) { m_delegate = delegate; }  // not owned
    ContainerLayerDelegate* getDelegate() const { return m_delegate; }

    bool isDragging() const { return m_dragging; }
    bool isTouchMoved() const { return m_touchMoved; }
    size_t getFollowedTouchCount() const { return m_touches.size(); }
    bool isFlinging() const;

    // Engine overrides. Hiding the layer or switching its touch off forgets the touches.
    void setVisible(bool visible) override;
    void setTouchEnabled(bool enabled) override;
    void registerWithTouchDispatcher() override;
    bool onPreTouch(engine::Touch* touch, engine::Event* event, engine::TouchPhase phase) override;
    bool routeTouchToChildren(engine::TouchWalk& walk) override;
    void visit(engine::Visitor& visitor) override;
    // Removing a container's node by any other way drops its records too.
    void removeChild(engine::Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;
    // The "zoomScale" key of the animated zoom.
    void updateTweenAction(float value, const std::string& key) override;

protected:
    ContainerLayer() = default;

    bool onPreTouchBegan(engine::Touch* touch);
    void onPreTouchMoved(engine::Touch* touch);
    void onPreTouchEnded(engine::Touch* touch);
    void onPreTouchCancelled(engine::Touch* touch);

    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll();

private:
    container* find(const engine::Node* node);
    void dragContainers(const engine::Point& move);
    void pinch();
    // One fling step of a moving container; true when it stopped.
    bool flingStep(engine::Node* node);
    void forgetTouches();
    void dropRecordsOf(const engine::Node* node);

    std::vector<container> m_containers;
    engine::ScissorClip m_clip;  // the parent's scissor rectangle and whether to restore it
    engine::TouchSet m_touches;   // at most kMaxTouches, retained
    bool m_touchMoved = false;
    engine::Point m_touchPoint;
    bool m_dragging = false;
    float m_touchLength = 0;
    engine::Point m_maxInset, m_minInset;  // the fling's bounds of bounceable containers
    engine::Size m_viewSize;
    ContainerLayerDelegate* m_delegate = nullptr;
    engine::Node* m_zoomTweenNode = nullptr;  // the container the animated zoom scales
};
