#pragma once
// A node with a colour and an opacity. What it draws with are the displayed values: its
// own (real) colour and opacity, multiplied by those of a NodeRGBA parent when cascading
// is on (off by default). With cascading on, a change also goes down to NodeRGBA children.

#include <cstdint>

#include "platform/engine/Node.h"

namespace engine {

class NodeRGBA : public Node {
public:
    static NodeRGBA* create();  // autoreleased

    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_realColor; }
    const Color3B& getDisplayedColor() const { return m_displayedColor; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_realOpacity; }
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }

    // The parent's displayed colour or opacity changed.
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);

    bool isCascadeColorEnabled() const { return m_cascadeColor; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    void setCascadeOpacityEnabled(bool enabled);

protected:
    NodeRGBA() = default;
    // The parent's displayed values when it is a cascading NodeRGBA, else white and opaque.
    Color3B parentDisplayedColor() const;
    uint8_t parentDisplayedOpacity() const;

    Color3B m_realColor{255, 255, 255};
    Color3B m_displayedColor{255, 255, 255};
    uint8_t m_realOpacity = 255;
    uint8_t m_displayedOpacity = 255;
    bool m_cascadeColor = false;
    bool m_cascadeOpacity = false;
};

}  // namespace engine
