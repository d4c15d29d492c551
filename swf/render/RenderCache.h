#pragma once
// What one display object's drawing produced, recorded so that later frames can replay it
// instead of walking the object's subtree again. This part keeps the entries that refer to
// display objects (display callbacks) and the flags that say the recording is stale.

#include "swf/core/Array.h"
#include "swf/core/Color.h"
#include "swf/core/Memory.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class Character;

class RenderCache {
public:
    SWF_PLAYER_ALLOCATED

    enum EntryKind { GLYPH_BATCH = 1, BUFFERED_TEXT = 2, DISPLAY_CALLBACK = 3 };

    struct Entry {
        int m_kind = 0;
        Color m_color;
        Color m_transformedColor;
        int m_firstVertex = 0;
        int m_vertexCount = 0;
        int m_firstIndex = 0;
        int m_indexCount = 0;
        // Index into the characters array, for the entries that refer to a display object.
        int m_character = -1;
    };

    RenderCache() = default;
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;
    ~RenderCache();

    // An entry that calls the object's display callback again when the cache is replayed.
    void recordDisplayCallback(Character* character);
    // Empties the recording and marks everything stale.
    void clear();

    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    bool isMatrixDirty() const { return m_matrixDirty; }
    bool isColorDirty() const { return m_colorDirty; }

    int getEntryCount() const { return m_entries.size(); }
    const Entry& getEntry(int index) const { return m_entries[index]; }
    // The object of an entry, or null once it died.
    Character* getCharacter(const Entry& entry) const;

private:
    array<Entry> m_entries;
    bool m_dirty = true;
    bool m_matrixDirty = true;
    bool m_colorDirty = true;
    array<weak_ptr<Character>> m_characters;
};

}  // namespace swf
