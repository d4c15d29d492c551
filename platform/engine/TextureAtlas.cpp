/*
 * The vector's size is the capacity, and m_totalQuads counts the leading quads in use; the editing
 * methods keep those contiguous and within the capacity. Drawing points GL straight at this vector
 * and goes through it in batches that share one index list, so an edit shows at the next draw
 * without an upload step.
 */
#include "platform/engine/TextureAtlas.h"

#include <algorithm>
#include <cstddef>

#include "platform/engine/GLProgram.h"
#include "platform/engine/GLStateCache.h"

namespace engine {

namespace {

// Quads per draw call: their vertices must be reachable with 16-bit indices.
constexpr size_t kQuadsPerDraw = 65536 / 4;

// Two triangles per quad, (tl, bl, tr) and (br, tr, bl), for every quad of one draw call.
const std::vector<GLushort>& quadIndices() {
    static const std::vector<GLushort>* indices = [] {
        auto* v = new std::vector<GLushort>;
        v->reserve(kQuadsPerDraw * 6);
        // Quad i uses vertices 4i to 4i + 3, so the last one, 16383, ends at 65532 + 3 = 65535,
        // the largest 16-bit index.
        for (size_t i = 0; i < kQuadsPerDraw; ++i) {
            auto base = static_cast<GLushort>(i * 4);
            for (GLushort k : {0, 1, 2, 3, 2, 1}) v->push_back(static_cast<GLushort>(base + k));
        }
        return v;
    }();
    return *indices;
}

}  // namespace

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, size_t capacity) {
    auto* atlas = new TextureAtlas;
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

TextureAtlas::~TextureAtlas() { safeRelease(m_texture); }

bool TextureAtlas::initWithTexture(Texture2D* texture, size_t capacity) {
    if (!texture) return false;
    setTexture(texture);
    m_quads.assign(capacity, V3F_C4B_T2F_Quad());
    m_totalQuads = 0;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture) {
    // Retained before the old texture is released, so setting the same one again cannot destroy
    // it. Null is accepted and makes drawing do nothing.
    if (texture) texture->retain();
    safeRelease(m_texture);
    m_texture = texture;
}

bool TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad& quad, size_t index) {
    if (index >= m_quads.size()) return false;
    m_quads[index] = quad;
    // Setting index 5 with 2 quads in use makes 6 in use, and quads 2 to 4 are then drawn with
    // whatever their slots already hold.
    m_totalQuads = std::max(m_totalQuads, index + 1);
    return true;
}

bool TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad& quad, size_t index) {
    if (m_totalQuads >= m_quads.size() || index > m_totalQuads) return false;
    // Moves from the back so that no quad is overwritten before it has moved: with 3 in use,
    // inserting at 1 moves quad 2 to slot 3, then quad 1 to slot 2.
    std::move_backward(m_quads.begin() + static_cast<std::ptrdiff_t>(index),
                       m_quads.begin() + static_cast<std::ptrdiff_t>(m_totalQuads),
                       m_quads.begin() + static_cast<std::ptrdiff_t>(m_totalQuads + 1));
    m_quads[index] = quad;
    ++m_totalQuads;
    return true;
}

bool TextureAtlas::removeQuadAtIndex(size_t index) {
    if (index >= m_totalQuads) return false;
    std::move(m_quads.begin() + static_cast<std::ptrdiff_t>(index + 1),
              m_quads.begin() + static_cast<std::ptrdiff_t>(m_totalQuads),
              m_quads.begin() + static_cast<std::ptrdiff_t>(index));
    --m_totalQuads;
    return true;
}

void TextureAtlas::resizeCapacity(size_t capacity) {
    // Resizing can reallocate the vector, so a pointer from getQuads must be fetched again
    // afterwards.
    m_quads.resize(capacity);
    m_totalQuads = std::min(m_totalQuads, capacity);
}

void TextureAtlas::drawNumberOfQuads(size_t count, size_t start) {
    if (!m_texture || !m_texture->getName() || start >= m_totalQuads) return;
    // start is below the total here, so the subtraction cannot wrap: start 8 with 10 in use draws
    // at most 2.
    count = std::min(count, m_totalQuads - start);
    if (count == 0) return;
    gl::bindTexture2D(m_texture->getName());
    // While a buffer is bound, GL takes the pointers below as offsets into it; binding 0 makes
    // them client memory addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(kVertexAttribPosition);
    glEnableVertexAttribArray(kVertexAttribColor);
    glEnableVertexAttribArray(kVertexAttribTexCoords);
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    const std::vector<GLushort>& indices = quadIndices();
    for (size_t done = 0; done < count;) {
        size_t n = std::min(kQuadsPerDraw, count - done);
        // The indices begin at 0 in each batch, so the attribute pointers advance instead: 20000
        // quads go as 16384, then 3616.
        const auto* first = reinterpret_cast<const char*>(&m_quads[start + done]);
        glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, first + offsetof(V3F_C4B_T2F, vertices));
        glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, first + offsetof(V3F_C4B_T2F, colors));
        glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, first + offsetof(V3F_C4B_T2F, texCoords));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, indices.data());
        done += n;
    }
    glDisableVertexAttribArray(kVertexAttribColor);
    glDisableVertexAttribArray(kVertexAttribTexCoords);
}

}  // namespace engine
