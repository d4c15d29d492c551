#pragma once
// A node that draws a texture (or a rectangle of it), tinted by a colour and opacity.

#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/NodeRGBA.h"
#include "platform/engine/Texture2D.h"

namespace engine {

class Sprite : public Node {
public:
    // From an image file through the texture cache; null when it cannot be read.
    static Sprite* create(const std::string& path);
    static Sprite* createWithTexture(Texture2D* texture);
    ~Sprite() override;

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    // The part of the texture shown, in texture pixels (origin top-left).
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return m_textureRect; }
    void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }
    void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t getOpacity() const { return m_opacity; }
    void setFlipX(bool flip) { m_flipX = flip; }
    void setFlipY(bool flip) { m_flipY = flip; }

    void draw(Visitor& visitor) override;

protected:
    Sprite();
    Texture2D* m_texture = nullptr;  // retained
    Rect m_textureRect;
    Color3B m_color{255, 255, 255};
    uint8_t m_opacity = 255;
    bool m_flipX = false, m_flipY = false;
};

// A rectangle of one colour with opacity, drawn in its displayed colour and opacity (so
// fades and cascading parents reach it); its size is its content size.
class LayerColor : public NodeRGBA {
public:
    static LayerColor* create(const Color4B& color, float width, float height);
    static LayerColor* create(const Color4B& color);  // the size of the window

    void draw(Visitor& visitor) override;

protected:
    explicit LayerColor(const Color4B& color);
};

}  // namespace engine
