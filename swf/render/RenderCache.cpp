#include "swf/render/RenderCache.h"

#include "swf/core/Character.h"

namespace swf {

RenderCache::~RenderCache() = default;

void RenderCache::recordDisplayCallback(Character* character) {
    m_characters.push_back(weak_ptr<Character>(character));
    Entry entry;
    entry.m_kind = DISPLAY_CALLBACK;
    entry.m_character = m_characters.size() - 1;
    m_entries.push_back(entry);
}

void RenderCache::clear() {
    m_entries.resize(0);
    m_characters.resize(0);
    m_dirty = true;
    m_matrixDirty = true;
    m_colorDirty = true;
}

Character* RenderCache::getCharacter(const Entry& entry) const {
    if (entry.m_character < 0 || entry.m_character >= m_characters.size()) return nullptr;
    return m_characters[entry.m_character].get_ptr();
}

}  // namespace swf
