/*
 * Clips the drawing of a subtree and filters its touches with the same world rectangle. visit()
 * sets the scissor, draws and restores it, while onPreTouch() decides once, at Began, and
 * remembers the touch id for the later phases.
 */
#include "ui/widgets/MaskLayer.h"

using namespace engine;

MaskLayer* MaskLayer::create() { return create(Size()); }

MaskLayer* MaskLayer::create(const Size& size) {
    auto* layer = new MaskLayer;
    layer->setContentSize(size);
    layer->autorelease();
    return layer;
}

Rect MaskLayer::getViewRect() const { return worldViewRect(this, getContentSize()); }

void MaskLayer::beforeDraw() {
    if (m_needClip) m_clip.begin(getViewRect());
}

void MaskLayer::afterDraw() {
    if (m_needClip) m_clip.end();
}

void MaskLayer::visit(Visitor& visitor) {
    if (!isVisible()) return;
    beforeDraw();
    Layer::visit(visitor);
    afterDraw();
}

// A script touch handler still gets its pre-touch phases, and may hide the children too.
bool MaskLayer::onPreTouch(Touch* touch, Event* event, TouchPhase phase) {
    bool open = false;
    int id = touch->getId();
    switch (phase) {
        case TouchPhase::Began:
            open = isVisible() && ScissorClip::normalized(getViewRect()).containsPoint(touch->getLocation());
            // The erase matters when an id comes round again: an entry left from an earlier touch
            // would open this one.
            if (open)
                m_touchesInside.insert(id);
            else
                m_touchesInside.erase(id);
            break;
        case TouchPhase::Moved: open = m_touchesInside.count(id) != 0; break;
        case TouchPhase::Ended:
        // erase() returns how many ids it removed, so one call both answers for this last phase
        // and forgets the touch.
        case TouchPhase::Cancelled: open = m_touchesInside.erase(id) != 0; break;
    }
    return Layer::onPreTouch(touch, event, phase) && open;
}
