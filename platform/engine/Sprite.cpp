/*
 * Draws textured quads tinted by colour and opacity, and flat coloured rectangles. A sprite holds
 * a reference on its texture; choosing a texture selects its whole area, and choosing a rectangle
 * sets the content size, which becomes the quad's size. Both draw methods take a shader from the
 * cache, load the visitor's matrix, set the blending and send a four-vertex strip from arrays on
 * the stack.
 */
#include "platform/engine/Sprite.h"

#include "platform/engine/Director.h"
#include "platform/engine/GLProgram.h"
#include "platform/engine/GLStateCache.h"
#include "platform/engine/TextureCache.h"

namespace engine {

Sprite::Sprite() { setAnchorPoint(Point(0.5f, 0.5f)); }

Sprite::~Sprite() { safeRelease(m_texture); }

Sprite* Sprite::create(const std::string& path) {
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    return texture ? createWithTexture(texture) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite;
    s->setTexture(texture);
    s->autorelease();
    return s;
}

// The new texture is retained before the old one is released, so setting the current texture again
// cannot free it midway. The rectangle is reset to the whole texture, so a custom setTextureRect()
// must follow this call; null keeps the old rectangle and size.
void Sprite::setTexture(Texture2D* texture) {
    if (texture) texture->retain();
    safeRelease(m_texture);
    m_texture = texture;
    if (m_texture) setTextureRect(Rect(0, 0, m_texture->getContentSize().width, m_texture->getContentSize().height));
}

void Sprite::setTextureRect(const Rect& rect) {
    m_textureRect = rect;
    setContentSize(rect.size);
}

void Sprite::draw(Visitor& visitor) {
    if (!m_texture || !m_texture->getName()) return;
    GLProgram* program = ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor);
    if (!program) return;
    program->use();
    program->setMvp(visitor.mvp());
    gl::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::bindTexture2D(m_texture->getName());

    float tw = static_cast<float>(m_texture->getPixelsWide()), th = static_cast<float>(m_texture->getPixelsHigh());
    // In a 64 by 32 texture, a 32 by 16 rectangle at (16, 8) gives 0.25 to 0.75 for both u and v.
    float u0 = m_textureRect.getMinX() / tw, u1 = m_textureRect.getMaxX() / tw;
    float v0 = m_textureRect.getMinY() / th, v1 = m_textureRect.getMaxY() / th;  // v0: top row
    if (m_flipX) std::swap(u0, u1);
    if (m_flipY) std::swap(v0, v1);
    float w = m_contentSize.width, h = m_contentSize.height;
    const GLfloat positions[] = {0, 0, w, 0, 0, h, w, h};
    // The strip begins at the bottom-left, so the lower two vertices take v1, the picture's bottom
    // row.
    const GLfloat texCoords[] = {u0, v1, u1, v1, u0, v0, u1, v0};
    // Premultiplied: the tint is scaled by the opacity too.
    float a = m_opacity / 255.0f;
    // At opacity 128 a red of 200 becomes 100, as the cast drops the fraction.
    GLubyte r = static_cast<GLubyte>(m_color.r * a), g = static_cast<GLubyte>(m_color.g * a),
            b = static_cast<GLubyte>(m_color.b * a);
    const GLubyte colors[] = {r, g, b, m_opacity, r, g, b, m_opacity, r, g, b, m_opacity, r, g, b, m_opacity};
    glEnableVertexAttribArray(kVertexAttribPosition);
    glEnableVertexAttribArray(kVertexAttribColor);
    glEnableVertexAttribArray(kVertexAttribTexCoords);
    glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Left enabled, these two arrays would still point into this finished stack frame when
    // LayerColor draws with positions alone.
    glDisableVertexAttribArray(kVertexAttribColor);
    glDisableVertexAttribArray(kVertexAttribTexCoords);
}

LayerColor::LayerColor(const Color4B& color) {
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor(color);
    l->setContentSize(Size(width, height));
    l->autorelease();
    return l;
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

void LayerColor::draw(Visitor& visitor) {
    GLProgram* program = ShaderCache::getInstance()->programForKey(ShaderCache::kPositionColor);
    if (!program) return;
    program->use();
    program->setMvp(visitor.mvp());
    const Color3B& c = m_displayedColor;
    program->setColor(Color4F(Color4B(c.r, c.g, c.b, m_displayedOpacity)));
    // An opaque layer simply overwrites what is behind it. Otherwise the source is scaled by alpha
    // here, because this colour is not premultiplied.
    if (m_displayedOpacity == 255)
        gl::blendFunc(GL_ONE, GL_ZERO);
    else
        gl::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    float w = m_contentSize.width, h = m_contentSize.height;
    const GLfloat positions[] = {0, 0, w, 0, 0, h, w, h};
    glEnableVertexAttribArray(kVertexAttribPosition);
    glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace engine
