/*
 * Records glyph drawing as batches over shared vertex and index arrays, each entry naming its
 * range by a first element and a count. Glyphs that match the last batch extend it; a character
 * entry instead points into a list of weak references and, by standing between batches, keeps the
 * recorded order. The glyph cache then decides whether a recording still holds by comparing the
 * atlases' use counters with the ones it saw last.
 */
#include "swf/render/RenderCache.h"

#include "swf/core/Character.h"
#include "swf/core/PlayerContext.h"
#include "swf/render/TextureCache.h"
#include "swf/runtime/Player.h"

namespace swf {

RenderCache::~RenderCache() = default;

void RenderCache::record(BitmapInfo* bitmap, const vector3df* positions, const vector2df* texCoords, Color colour,
                         int n, const uint16_t* indices, int m) {
    if (n < 0 || m < 0) return;
    if (!indices) m = 0;
    const int firstVertex = m_positions.size();
    const int firstIndex = m_indices.size();
    for (int i = 0; i < n; ++i) {
        m_positions.push_back(positions ? positions[i] : vector3df());
        m_texCoords.push_back(texCoords ? texCoords[i] : vector2df());
    }
    for (int i = 0; i < m; ++i) m_indices.push_back(0);

    // Only the last entry can grow: its vertices and indices end exactly where the new ones begin,
    // and drawing order is kept. Indices count from the batch's first vertex, so with a batch
    // starting at 100 and new vertices at 104, index 2 becomes 2 + 104 - 100 = 6.
    if (m_entries.size() > 0) {
        Entry& last = m_entries.back();
        const bool sameColour = last.m_color.m_r == colour.m_r && last.m_color.m_g == colour.m_g &&
                                last.m_color.m_b == colour.m_b && last.m_color.m_a == colour.m_a;
        if (last.m_kind == GLYPH_BATCH && last.m_bitmap == bitmap && sameColour) {
            for (int i = 0; i < m; ++i)
                m_indices[firstIndex + i] = static_cast<uint16_t>(indices[i] + firstVertex - last.m_firstVertex);
            last.m_vertexCount += n;
            last.m_indexCount += m;
            return;
        }
    }
    // A new batch starts at its own first vertex, so its indices need no shift.
    for (int i = 0; i < m; ++i) m_indices[firstIndex + i] = indices[i];
    Entry entry;
    entry.m_kind = GLYPH_BATCH;
    entry.m_bitmap = bitmap;
    entry.m_color = colour;
    entry.m_transformedColor = colour;
    entry.m_firstVertex = firstVertex;
    entry.m_vertexCount = n;
    entry.m_firstIndex = firstIndex;
    entry.m_indexCount = m;
    m_entries.push_back(entry);
}

void RenderCache::recordCharacter(int kind, Character* character) {
    // Held weakly, so a recording doesn't keep a character alive.
    m_characters.push_back(weak_ptr<Character>(character));
    Entry entry;
    entry.m_kind = kind;
    entry.m_character = m_characters.size() - 1;
    m_entries.push_back(entry);
    // The replay passes over these entries.
    noteUnrecordedDrawing();
}

void RenderCache::recordDisplayCallback(Character* character) { recordCharacter(DISPLAY_CALLBACK, character); }

void RenderCache::recordBufferedText(Character* character) { recordCharacter(BUFFERED_TEXT, character); }

// Entries hold positions in the other arrays, so all are emptied together; a leftover entry would
// point at nothing.
void RenderCache::clear() {
    m_entries.resize(0);
    m_positions.resize(0);
    m_texCoords.resize(0);
    m_vertices.resize(0);
    m_transformedPositions.resize(0);
    m_indices.resize(0);
    m_characters.resize(0);
    m_dirty = true;
    m_matrixDirty = true;
    m_colorDirty = true;
    m_replayable = true;
}

Character* RenderCache::getCharacter(const Entry& entry) const {
    if (entry.m_character < 0 || entry.m_character >= m_characters.size()) return nullptr;
    return m_characters[entry.m_character].get_ptr();
}

bool GlyphRenderCache::isValid(Character* owner) {
    Player* player = owner ? owner->getPlayer() : nullptr;
    PlayerContext* context = player ? player->getContext() : nullptr;
    // Without a context there are no atlases to compare, and the dirty flag alone decides.
    if (!context) return !isDirty();
    if (TextureCache* glyphs = context->getGlyphAtlas()) {
        if (glyphs->getUseCounter() != m_glyphStamp) {
            m_glyphStamp = glyphs->getUseCounter();
            // Marking the cache dirty, not just returning false, keeps it invalid on later calls
            // too, although the stamp now matches.
            setDirty(true);
        }
    }
    if (TextureCache* bitmapGlyphs = context->getBitmapGlyphAtlas()) {
        if (bitmapGlyphs->getUseCounter() != m_bitmapGlyphStamp) {
            m_bitmapGlyphStamp = bitmapGlyphs->getUseCounter();
            return false;
        }
    }
    return !isDirty();
}

}  // namespace swf
