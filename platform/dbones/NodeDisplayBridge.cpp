/*
 * Places, colours and orders the scene node of the current display under a container's node.
 * setDisplay takes the node out of its wrapper, addDisplay attaches it, and the update calls write
 * to it or do nothing without one. Visibility and drawing index are remembered here, so a node set
 * later receives them. The bridge keeps no reference on the node, so the display's owner must keep
 * it alive while it is set.
 */
#include "platform/dbones/NodeDisplayBridge.h"

#include <cmath>

#include "Classes/ObjectPool.h"
#include "platform/dbones/DataDerivation.h"
#include "platform/dbones/DisplayNode.h"
#include "platform/engine/NodeRGBA.h"

namespace dbones {

namespace {

constexpr float kRadiansToDegrees = 180.0f / 3.14159265358979323846f;

// A cascading colour node that joins a parent takes the parent's displayed values.
void takeParentColors(engine::Node* node, engine::Node* parent) {
    auto* rgba = dynamic_cast<engine::NodeRGBA*>(node);
    auto* from = dynamic_cast<engine::NodeRGBA*>(parent);
    if (!rgba || !from) return;
    if (from->isCascadeColorEnabled()) rgba->updateDisplayedColor(from->getDisplayedColor());
    if (from->isCascadeOpacityEnabled()) rgba->updateDisplayedOpacity(from->getDisplayedOpacity());
}

}  // namespace

NodeDisplayBridge* NodeDisplayBridge::create() { return CObjectPool<NodeDisplayBridge>::shardeInstance().acquireObject(); }

void NodeDisplayBridge::releaseObj() { CObjectPool<NodeDisplayBridge>::shardeInstance().releaseObject(this); }

engine::Node* NodeDisplayBridge::nodeOf(Object* display) {
    auto* node = dynamic_cast<DisplayNode*>(display);
    return node ? node->getNode() : nullptr;
}

void NodeDisplayBridge::setDisplay(Object* display) {
    engine::Node* node = nodeOf(display);
    m_display = display;
    // Two wrappers can hold the same node: the display changes even then, but the node keeps its
    // place in the scene.
    if (node == m_node) return;
    engine::Node* parent = m_node ? m_node->getParent() : nullptr;
    if (parent) {
        m_node->retain();  // the old node may live on elsewhere
        m_node->removeFromParent(false);
        m_node->release();
    }
    m_node = node;
    if (!m_node) return;
    m_node->setVisible(m_visible);
    // A node that already sits under some parent is not moved here; addDisplay does that.
    if (parent && !m_node->getParent()) {
        parent->addChild(m_node, m_zIndex);
        takeParentColors(m_node, parent);
    }
}

void NodeDisplayBridge::setVisible(bool visible) {
    m_visible = visible;
    if (m_node) m_node->setVisible(visible);
}

void NodeDisplayBridge::updateTransform(const Matrix&, const DBTransform& t) {
    if (!m_node) return;
    m_node->setPosition(engine::Point(t.x, -t.y));
    // One rotation for both axes: the x axis's; an y axis turned the other way is a
    // mirror.
    float scaleY = t.scaleY;
    // With skewX 3.1 and skewY 0 the axes differ by more than a quarter turn, so a scaleY of 1
    // becomes -1.
    if (std::fabs(normalizeRadian(t.skewX - t.skewY)) > 1.5707963f) scaleY = -scaleY;
    m_node->setRotation(t.skewY * kRadiansToDegrees);
    m_node->setScaleX(t.scaleX);
    m_node->setScaleY(scaleY);
}

void NodeDisplayBridge::updateColor(const ColorTransform& c) {
    auto* node = dynamic_cast<engine::NodeRGBA*>(m_node);
    if (!node) return;
    auto channel = [](float multiplier, float offset) {
        float v = multiplier * 255 + offset;
        // The negated test sends NaN to 0 as well, so the last cast sees only values between 0 and
        // 255. A multiplier of 0.5 with offset 10 gives 137.5, cut to 137.
        if (!(v > 0)) return static_cast<uint8_t>(0);
        return v >= 255 ? static_cast<uint8_t>(255) : static_cast<uint8_t>(v);
    };
    node->setOpacity(channel(c.alphaMultiplier, c.alphaOffset));
    node->setColor(engine::Color3B(channel(c.redMultiplier, c.redOffset), channel(c.greenMultiplier, c.greenOffset),
                                   channel(c.blueMultiplier, c.blueOffset)));
}

void NodeDisplayBridge::addDisplay(Object* container, int index) {
    engine::Node* parent = nodeOf(container);
    // A negative index keeps the stored one, so a node added again returns to its layer.
    if (index >= 0) m_zIndex = index;
    if (!m_node || !parent || m_node->getParent() == parent || m_node == parent) return;
    if (m_node->getParent()) m_node->removeFromParent(false);
    parent->addChild(m_node, m_zIndex);
    takeParentColors(m_node, parent);
}

void NodeDisplayBridge::removeDisplay() {
    // The node stays set, so a later addDisplay can attach it again.
    if (m_node && m_node->getParent()) m_node->removeFromParent(false);
}

void NodeDisplayBridge::setZIndex(int index) {
    m_zIndex = index;
    if (m_node && m_node->getParent()) m_node->getParent()->reorderChild(m_node, index);
}

}  // namespace dbones
