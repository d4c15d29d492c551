#pragma once
// A texture atlas over an engine texture: the atlas data's regions, and one engine
// texture-atlas quad per region (in the region's size, from the node's origin) that the
// atlas nodes of its images draw.

#include <memory>

#include "Classes/DBonesHash.h"
#include "platform/dbones/ITextureAtlas.h"
#include "platform/dbones/TextureAtlasData.h"

namespace engine {
class Texture2D;
class TextureAtlas;
}  // namespace engine

namespace dbones {

class NodeTextureAtlas : public ITextureAtlas {
public:
    // Null without a texture.
    static NodeTextureAtlas* create(std::unique_ptr<TextureAtlasData> data, engine::Texture2D* texture);
    ~NodeTextureAtlas() override;

    const std::string& getName() const override { return m_data->name; }
    Rectangle getRegion(const StringFindKey& name) const override;
    bool hasRegion(const StringFindKey& name) const override { return m_data->regions.contains(name); }

    engine::TextureAtlas* getTextureAtlas() const { return m_atlas; }
    // The quad of a region; false for a name the atlas lacks.
    bool getQuadIndex(const StringFindKey& name, unsigned* index) const { return m_quadIndices.get(name, index); }
    const TextureAtlasData& getData() const { return *m_data; }

private:
    NodeTextureAtlas(std::unique_ptr<TextureAtlasData> data, engine::TextureAtlas* atlas);

    std::unique_ptr<TextureAtlasData> m_data;
    engine::TextureAtlas* m_atlas;  // retained
    Hash<StringFindKey, unsigned, StringFindHashFunctor> m_quadIndices;
};

}  // namespace dbones
