#pragma once
// The scene node of one image of a skeletal armature: quad number quadIndex of a texture
// atlas shared by every image of the atlas, drawn with a colour uniform and the blend
// {ONE, ONE_MINUS_SRC_ALPHA}.
//
// The quad colour is the displayed colour; with opacity modifying RGB (the default, as
// the textures are premultiplied) each component is scaled by the displayed opacity. The
// colour, opacity, opacity-modifies-RGB and displayed colour and opacity setters all end
// in updateColor().

#include <cstdint>

#include "platform/engine/NodeRGBA.h"

namespace engine {
class TextureAtlas;
}

class BonesAtlasNode : public engine::NodeRGBA {
public:
    // Autoreleased; null without an atlas. The atlas is retained.
    static BonesAtlasNode* create(engine::TextureAtlas* atlas, unsigned quadIndex);
    ~BonesAtlasNode() override;

    void setColor(const engine::Color3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool modify);
    bool isOpacityModifyRGB() const { return m_opacityModifyRGB; }
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    // The quad colour from the displayed colour and opacity.
    void updateColor();
    const engine::Color3B& getQuadColor() const { return m_quadColor; }

    engine::TextureAtlas* getTextureAtlas() const { return m_atlas; }
    unsigned getQuadIndex() const { return m_quadIndex; }

    // Exactly the node's quad, coloured by the quad colour and the displayed opacity.
    void draw(engine::Visitor& visitor) override;

private:
    BonesAtlasNode(engine::TextureAtlas* atlas, unsigned quadIndex);

    engine::TextureAtlas* m_atlas;
    unsigned m_quadIndex;
    engine::Color3B m_quadColor{255, 255, 255};
    bool m_opacityModifyRGB = true;
};
