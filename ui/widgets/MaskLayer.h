#pragma once
// A layer that clips the drawing of its children to its own rectangle on screen (the GL
// scissor test, inside any clip already active) and keeps touches that begin outside
// that rectangle from its children. The rectangle is the layer's content size from its
// world origin, scaled by the layer's and its ancestors' scales (rotation and skew are
// not followed).

#include <set>

#include "platform/engine/Layer.h"
#include "platform/engine/ScissorClip.h"

class MaskLayer : public engine::Layer {
public:
    // Content size 0 (it clips everything away until it is given a size).
    static MaskLayer* create();  // autoreleased
    static MaskLayer* create(const engine::Size& size);

    virtual void setNeedClip(bool needClip) { m_needClip = needClip; }
    virtual bool getNeedClip() const { return m_needClip; }

    // The rectangle in world coordinates; a negative scale gives a negative width or
    // height (clipping and touches use it turned the right way).
    engine::Rect getViewRect() const;

    void beforeDraw();
    void afterDraw();
    void visit(engine::Visitor& visitor) override;
    // Began: true when the layer is visible and the touch lies inside the rectangle. The
    // later phases of a touch that began inside answer true, of any other touch false.
    bool onPreTouch(engine::Touch* touch, engine::Event* event, engine::TouchPhase phase) override;

    const engine::ScissorClip& getClip() const { return m_clip; }

private:
    MaskLayer() = default;

    engine::ScissorClip m_clip;  // the parent's scissor rectangle and whether to restore it
    bool m_needClip = true;
    std::set<int> m_touchesInside;  // ids of the touches that began inside
};
