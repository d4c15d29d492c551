#include "platform/dbones/NodeDisplayBridge.h"

#include <cmath>

#include "Classes/ObjectPool.h"
#include "platform/dbones/DataDerivation.h"
#include "platform/dbones/DisplayNode.h"
#include "platform/engine/Node.h"

namespace dbones {

namespace {
constexpr float kRadiansToDegrees = 180.0f / 3.14159265358979323846f;
}

NodeDisplayBridge* NodeDisplayBridge::create() { return CObjectPool<NodeDisplayBridge>::shardeInstance().acquireObject(); }

void NodeDisplayBridge::releaseObj() { CObjectPool<NodeDisplayBridge>::shardeInstance().releaseObject(this); }

engine::Node* NodeDisplayBridge::nodeOf(Object* display) {
    auto* node = dynamic_cast<DisplayNode*>(display);
    return node ? node->getNode() : nullptr;
}

void NodeDisplayBridge::setDisplay(Object* display) {
    engine::Node* node = nodeOf(display);
    m_display = display;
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
    if (parent && !m_node->getParent()) parent->addChild(m_node, m_zIndex);
}

void NodeDisplayBridge::setVisible(bool visible) {
    m_visible = visible;
    if (m_node) m_node->setVisible(visible);
}

void NodeDisplayBridge::updateTransform(const Matrix&, const DBTransform& t, const Point& pivot) {
    if (!m_node) return;
    m_node->setPosition(engine::Point(t.x, -t.y));
    // One rotation for both axes: the x axis's; an y axis turned the other way is a
    // mirror.
    float scaleY = t.scaleY;
    if (std::fabs(normalizeRadian(t.skewX - t.skewY)) > 1.5707963f) scaleY = -scaleY;
    m_node->setRotation(t.skewY * kRadiansToDegrees);
    m_node->setScaleX(t.scaleX);
    m_node->setScaleY(scaleY);
    const engine::Size& size = m_node->getContentSize();
    if (size.width > 0 && size.height > 0)
        m_node->setAnchorPoint(engine::Point(pivot.x / size.width, 1 - pivot.y / size.height));
}

void NodeDisplayBridge::updateColor(const ColorTransform&) {}

void NodeDisplayBridge::addDisplay(Object* container, int index) {
    engine::Node* parent = nodeOf(container);
    if (index >= 0) m_zIndex = index;
    if (!m_node || !parent || m_node->getParent() == parent || m_node == parent) return;
    if (m_node->getParent()) m_node->removeFromParent(false);
    parent->addChild(m_node, m_zIndex);
}

void NodeDisplayBridge::removeDisplay() {
    if (m_node && m_node->getParent()) m_node->removeFromParent(false);
}

void NodeDisplayBridge::setZIndex(int index) {
    m_zIndex = index;
    if (m_node && m_node->getParent()) m_node->getParent()->reorderChild(m_node, index);
}

}  // namespace dbones
