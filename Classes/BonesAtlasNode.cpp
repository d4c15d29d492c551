/*
 * Draws one quad of a shared atlas with a colour that is cached instead of being worked out per
 * frame. The overrides that change colour or opacity let the base class update its state first and
 * then recompute m_quadColor from it, so draw() only hands that value and the displayed opacity to
 * the shader. The atlas is retained in the constructor and released in the destructor.
 */
#include "Classes/BonesAtlasNode.h"

#include "platform/engine/GLProgram.h"
#include "platform/engine/GLStateCache.h"
#include "platform/engine/TextureAtlas.h"

BonesAtlasNode* BonesAtlasNode::create(engine::TextureAtlas* atlas, unsigned quadIndex) {
    if (!atlas) return nullptr;
    auto* node = new BonesAtlasNode(atlas, quadIndex);
    node->autorelease();
    return node;
}

BonesAtlasNode::BonesAtlasNode(engine::TextureAtlas* atlas, unsigned quadIndex)
    : m_atlas(atlas), m_quadIndex(quadIndex) {
    m_atlas->retain();
    updateColor();
}

BonesAtlasNode::~BonesAtlasNode() { engine::safeRelease(m_atlas); }

void BonesAtlasNode::setColor(const engine::Color3B& color) {
    NodeRGBA::setColor(color);
    updateColor();
}

void BonesAtlasNode::setOpacity(uint8_t opacity) {
    NodeRGBA::setOpacity(opacity);
    updateColor();
}

void BonesAtlasNode::setOpacityModifyRGB(bool modify) {
    m_opacityModifyRGB = modify;
    updateColor();
}

void BonesAtlasNode::updateDisplayedColor(const engine::Color3B& parentColor) {
    NodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void BonesAtlasNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    NodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void BonesAtlasNode::updateColor() {
    m_quadColor = m_displayedColor;
    if (!m_opacityModifyRGB) return;
    // The division truncates: a component of 200 at opacity 128 gives 25600 / 255 = 100, while
    // opacity 255 leaves it unchanged.
    auto scaled = [this](uint8_t c) { return static_cast<uint8_t>(c * m_displayedOpacity / 255); };
    m_quadColor = engine::Color3B(scaled(m_quadColor.r), scaled(m_quadColor.g), scaled(m_quadColor.b));
}

void BonesAtlasNode::draw(engine::Visitor& visitor) {
    engine::GLProgram* program =
        engine::ShaderCache::getInstance()->programForKey(engine::ShaderCache::kPositionTextureUColor);
    if (!program) return;
    program->use();
    program->setMvp(visitor.mvp());
    program->setColor(engine::Color4F(m_quadColor.r / 255.0f, m_quadColor.g / 255.0f, m_quadColor.b / 255.0f,
                                      m_displayedOpacity / 255.0f));
    // GL_ONE does not multiply the source colour by its alpha; updateColor() has already done so
    // when m_opacityModifyRGB is set.
    engine::gl::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_atlas->drawNumberOfQuads(1, m_quadIndex);
}
