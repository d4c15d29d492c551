#pragma once
// Quads on one texture, drawn with one call: each quad is four vertices of position,
// colour and texture coordinates (top left, bottom left, top right, bottom right). The
// caller sets the program, its uniforms and the blend function; drawQuads binds the
// texture and draws from client memory, so an atlas survives a lost GL context.

#include <cstddef>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Texture2D.h"

namespace engine {

struct Vertex3F {
    float x = 0, y = 0, z = 0;
};

struct Tex2F {
    float u = 0, v = 0;
};

struct V3F_C4B_T2F {
    Vertex3F vertices;
    Color4B colors;
    Tex2F texCoords;
};

struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl, bl, tr, br;
};

class TextureAtlas : public Ref {
public:
    // Null without a texture; autoreleased.
    static TextureAtlas* createWithTexture(Texture2D* texture, size_t capacity);
    ~TextureAtlas() override;

    bool initWithTexture(Texture2D* texture, size_t capacity);

    // Sets quad index (below the capacity); the quads in use grow to include it.
    bool updateQuad(const V3F_C4B_T2F_Quad& quad, size_t index);
    // Inserts a quad at index (at most the quads in use), moving the later ones up; false
    // when the atlas is full.
    bool insertQuad(const V3F_C4B_T2F_Quad& quad, size_t index);
    bool removeQuadAtIndex(size_t index);
    void removeAllQuads() { m_totalQuads = 0; }
    // Keeps the first quads that still fit.
    void resizeCapacity(size_t capacity);

    void drawQuads() { drawNumberOfQuads(m_totalQuads, 0); }
    void drawNumberOfQuads(size_t count, size_t start);

    Texture2D* getTexture() const { return m_texture; }
    void setTexture(Texture2D* texture);
    size_t getTotalQuads() const { return m_totalQuads; }
    size_t getCapacity() const { return m_quads.size(); }
    const V3F_C4B_T2F_Quad* getQuads() const { return m_quads.data(); }

private:
    TextureAtlas() = default;
    Texture2D* m_texture = nullptr;  // retained
    std::vector<V3F_C4B_T2F_Quad> m_quads;  // the capacity
    size_t m_totalQuads = 0;
};

}  // namespace engine
