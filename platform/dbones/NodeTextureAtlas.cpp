/*
 * Fills an engine texture atlas with one quad per region and maps each name to its quad. Quad
 * numbers follow the iteration order of the regions, so the constructor writes quad and index in
 * the same pass.
 */
#include "platform/dbones/NodeTextureAtlas.h"

#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureAtlas.h"

namespace dbones {

NodeTextureAtlas* NodeTextureAtlas::create(std::unique_ptr<TextureAtlasData> data, engine::Texture2D* texture) {
    if (!data || !texture) return nullptr;
    // The capacity is the region count, so each index given out by the constructor has room.
    engine::TextureAtlas* atlas =
        engine::TextureAtlas::createWithTexture(texture, static_cast<size_t>(data->regions.size()));
    if (!atlas) return nullptr;
    return new NodeTextureAtlas(std::move(data), atlas);
}

NodeTextureAtlas::NodeTextureAtlas(std::unique_ptr<TextureAtlasData> data, engine::TextureAtlas* atlas)
    : m_data(std::move(data)), m_atlas(atlas) {
    m_atlas->retain();
    engine::Texture2D* texture = m_atlas->getTexture();
    float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    // Keeps the divisions below defined for a texture without a size.
    if (tw <= 0) tw = 1;
    if (th <= 0) th = 1;
    m_quadIndices.reserveForBulk(m_data->regions.size());
    unsigned index = 0;
    m_data->regions.forEach([&](const StringFindKey& name, const Rectangle& r) {
        float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
        // Summed in double, so large 32-bit values cannot overflow. In a texture 256 wide, x 64
        // with width 32 spans u from 0.25 to 0.375.
        float u0 = static_cast<float>(r.x) / tw, u1 = static_cast<float>(r.x + static_cast<double>(r.width)) / tw;
        float v0 = static_cast<float>(r.y) / th, v1 = static_cast<float>(r.y + static_cast<double>(r.height)) / th;
        engine::V3F_C4B_T2F_Quad quad;
        // Image rows run down while node y runs up, so the top corners pair y = h with v0.
        quad.tl = {{0, h, 0}, {255, 255, 255, 255}, {u0, v0}};
        quad.bl = {{0, 0, 0}, {255, 255, 255, 255}, {u0, v1}};
        quad.tr = {{w, h, 0}, {255, 255, 255, 255}, {u1, v0}};
        quad.br = {{w, 0, 0}, {255, 255, 255, 255}, {u1, v1}};
        m_atlas->updateQuad(quad, index);
        m_quadIndices.add(name, index);
        ++index;
    });
}

NodeTextureAtlas::~NodeTextureAtlas() { engine::safeRelease(m_atlas); }

Rectangle NodeTextureAtlas::getRegion(const StringFindKey& name) const {
    const Rectangle* r = m_data->regions.find(name);
    return r ? *r : Rectangle();
}

}  // namespace dbones
