#pragma once
// What one display object's drawing produced, recorded so that later frames can replay it
// instead of walking the object's subtree again: glyph batches (vertex positions in the
// recording object's own coordinates, texture coordinates and relative indices, one entry
// per run of one atlas bitmap and one colour), and entries that refer to display objects
// (buffered text, display callbacks), which the replay passes over. The flags say the
// recording, the world positions or the world colours are stale. A recording that left
// something out (anything drawn while it recorded that it holds no batch of, and the
// entries the replay passes over) cannot stand for what was drawn and is not replayed.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Color.h"
#include "swf/core/Memory.h"
#include "swf/core/Vector3d.h"
#include "swf/core/WeakPtr.h"
#include "swf/render/Vector2d.h"

namespace swf {

class BitmapInfo;
class Character;

class RenderCache {
public:
    SWF_PLAYER_ALLOCATED

    enum EntryKind { GLYPH_BATCH = 1, BUFFERED_TEXT = 2, DISPLAY_CALLBACK = 3 };

    struct Entry {
        int m_kind = 0;
        // The atlas bitmap of a glyph batch (not owned).
        BitmapInfo* m_bitmap = nullptr;
        Color m_color;
        Color m_transformedColor;
        int m_firstVertex = 0;
        int m_vertexCount = 0;
        int m_firstIndex = 0;
        int m_indexCount = 0;
        // Index into the characters array, for the entries that refer to a display object.
        int m_character = -1;
    };

    // A combined vertex record; nothing in this player fills them.
    struct Vertex {
        vector3df m_position;
        vector2df m_texCoord;
        Color m_color;
    };

    RenderCache() = default;
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;
    virtual ~RenderCache();

    // A glyph batch of n vertices and m indices (relative to the batch's first vertex).
    // It joins the last entry when that is a batch of the same bitmap and colour.
    void record(BitmapInfo* bitmap, const vector3df* positions, const vector2df* texCoords, Color colour, int n,
                const uint16_t* indices, int m);
    // An entry that calls the object's display callback again when the cache is replayed.
    void recordDisplayCallback(Character* character);
    // An entry that hands the text field to the root's buffered text again.
    void recordBufferedText(Character* character);
    // Empties the recording and marks everything stale.
    void clear();

    // Something was drawn while the cache recorded that the recording does not hold.
    void noteUnrecordedDrawing() { m_replayable = false; }
    // Whether a replay draws everything that was drawn while the cache recorded.
    bool isReplayable() const { return m_replayable; }

    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    bool isMatrixDirty() const { return m_matrixDirty; }
    bool isColorDirty() const { return m_colorDirty; }
    void setMatrixDirty(bool dirty) { m_matrixDirty = dirty; }
    void setColorDirty(bool dirty) { m_colorDirty = dirty; }

    int getEntryCount() const { return m_entries.size(); }
    const Entry& getEntry(int index) const { return m_entries[index]; }
    Entry& getEntry(int index) { return m_entries[index]; }
    // The object of an entry, or null once it died.
    Character* getCharacter(const Entry& entry) const;

    array<vector3df>& getPositions() { return m_positions; }
    const array<vector2df>& getTexCoords() const { return m_texCoords; }
    const array<uint16_t>& getIndices() const { return m_indices; }
    array<vector3df>& getTransformedPositions() { return m_transformedPositions; }
    const array<Vertex>& getVertices() const { return m_vertices; }

private:
    void recordCharacter(int kind, Character* character);

    array<Entry> m_entries;
    array<vector3df> m_positions;
    array<vector2df> m_texCoords;
    array<Vertex> m_vertices;
    array<vector3df> m_transformedPositions;
    array<uint16_t> m_indices;
    bool m_dirty = true;
    bool m_matrixDirty = true;
    bool m_colorDirty = true;
    bool m_replayable = true;
    array<weak_ptr<Character>> m_characters;
};

// The glyph quads of one text field. Any region handed out by either glyph atlas of the
// owner's context since the last look may have evicted one the recording refers to.
class GlyphRenderCache : public RenderCache {
public:
    // False once after either atlas handed out a region since the last call; otherwise
    // whether the recording is up to date.
    bool isValid(Character* owner);

private:
    uint64_t m_glyphStamp = 0;
    uint64_t m_bitmapGlyphStamp = 0;
};

}  // namespace swf
