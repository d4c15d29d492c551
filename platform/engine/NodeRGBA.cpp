/*
 * Keeps two values each for colour and opacity: the real one set on the node and the displayed
 * one, which is the real one scaled by what the parent passes down. Changes travel down the tree
 * through the updateDisplayed methods as long as each node cascades, and a child that is not a
 * NodeRGBA ends the path.
 */
#include "platform/engine/NodeRGBA.h"

namespace engine {

namespace {
// 255 acts as one: 200 by 255 stays 200, while 200 by 128 gives 25600 / 255, cut to 100. The
// product is computed as int, so it does not overflow a byte.
uint8_t scaled(uint8_t value, uint8_t by) { return static_cast<uint8_t>(value * by / 255); }
}  // namespace

NodeRGBA* NodeRGBA::create() {
    auto* node = new NodeRGBA;
    node->autorelease();
    return node;
}

Color3B NodeRGBA::parentDisplayedColor() const {
    // The cast gives null for a missing parent as well as for one of another class; both count as
    // white, which changes nothing.
    auto* parent = dynamic_cast<NodeRGBA*>(m_parent);
    return parent && parent->m_cascadeColor ? parent->m_displayedColor : Color3B(255, 255, 255);
}

uint8_t NodeRGBA::parentDisplayedOpacity() const {
    auto* parent = dynamic_cast<NodeRGBA*>(m_parent);
    return parent && parent->m_cascadeOpacity ? parent->m_displayedOpacity : 255;
}

void NodeRGBA::setColor(const Color3B& color) {
    m_realColor = m_displayedColor = color;
    if (m_cascadeColor) updateDisplayedColor(parentDisplayedColor());
}

void NodeRGBA::setOpacity(uint8_t opacity) {
    m_realOpacity = m_displayedOpacity = opacity;
    if (m_cascadeOpacity) updateDisplayedOpacity(parentDisplayedOpacity());
}

void NodeRGBA::updateDisplayedColor(const Color3B& parentColor) {
    // Starts from the real colour, so repeated updates do not darken it step by step.
    m_displayedColor = Color3B(scaled(m_realColor.r, parentColor.r), scaled(m_realColor.g, parentColor.g),
                               scaled(m_realColor.b, parentColor.b));
    if (!m_cascadeColor) return;
    for (Node* child : m_children)
        if (auto* rgba = dynamic_cast<NodeRGBA*>(child)) rgba->updateDisplayedColor(m_displayedColor);
}

void NodeRGBA::updateDisplayedOpacity(uint8_t parentOpacity) {
    m_displayedOpacity = scaled(m_realOpacity, parentOpacity);
    if (!m_cascadeOpacity) return;
    for (Node* child : m_children)
        if (auto* rgba = dynamic_cast<NodeRGBA*>(child)) rgba->updateDisplayedOpacity(m_displayedOpacity);
}

// Switched on, the children take this node's values; switched off, they show their own.
void NodeRGBA::setCascadeColorEnabled(bool enabled) {
    if (m_cascadeColor == enabled) return;
    // Must be set before the update below, which reads it to decide whether to descend.
    m_cascadeColor = enabled;
    if (enabled) {
        updateDisplayedColor(parentDisplayedColor());
        return;
    }
    for (Node* child : m_children)
        if (auto* rgba = dynamic_cast<NodeRGBA*>(child)) rgba->updateDisplayedColor(Color3B(255, 255, 255));
}

void NodeRGBA::setCascadeOpacityEnabled(bool enabled) {
    if (m_cascadeOpacity == enabled) return;
    m_cascadeOpacity = enabled;
    if (enabled) {
        updateDisplayedOpacity(parentDisplayedOpacity());
        return;
    }
    for (Node* child : m_children)
        if (auto* rgba = dynamic_cast<NodeRGBA*>(child)) rgba->updateDisplayedOpacity(255);
}

}  // namespace engine
