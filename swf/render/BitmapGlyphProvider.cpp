/*
 * Maps a font name and style to a bitmap font and remembers the answer. On a miss it asks the host
 * for a path, shares a font already loaded from that path, and otherwise has the subclass load
 * one. The table's references keep the fonts alive, while callers get plain pointers.
 */
#include "swf/render/BitmapGlyphProvider.h"

#include <cstring>

#include "swf/render/DefaultBitmapFontEntity.h"
#include "swf/render/FontRequest.h"

namespace swf {

BitmapGlyphProvider::BitmapGlyphProvider(int cacheWidth, int cacheHeight) {
    if (cacheWidth > 0 && cacheHeight > 0) m_atlas = new BitmapGlyphTextureCache(cacheWidth, cacheHeight);
}

BitmapGlyphProvider::~BitmapGlyphProvider() {
    m_entities.clear();
    delete m_atlas;
    m_atlas = nullptr;
}

bitmap_font_entity* BitmapGlyphProvider::get_font_entity(const String& name, bool bold, bool italic) {
    const StringI key(fontKey(name, bold, italic).c_str());
    smart_ptr<bitmap_font_entity> cached;
    if (m_entities.get(key, &cached)) return cached.get_ptr();

    FontInfos infos;
    if (!askHostForFont(name, bold, italic, &infos) ||
        (!std::strstr(infos.m_path.c_str(), ".fnt") && !std::strstr(infos.m_path.c_str(), ".FNT"))) {
        m_entities.add(key, smart_ptr<bitmap_font_entity>());
        return nullptr;
    }
    // Several keys can lead to one file, for instance when the host answers a bold request with
    // the regular font's path. Null entries stand for earlier failures and are passed over.
    for (auto it = m_entities.begin(); it != m_entities.end(); ++it) {
        bitmap_font_entity* entity = it->second.get_ptr();
        if (!entity || std::strcmp(entity->getPath().c_str(), infos.m_path.c_str()) != 0) continue;
        m_entities.add(key, it->second);
        // Leaves the loop right after the add, since a table that grows may invalidate the
        // iterator.
        return entity;
    }
    smart_ptr<bitmap_font_entity> entity = get_font_entity_impl(infos.m_path, infos.m_loadIntoMemory);
    m_entities.add(key, entity);
    return entity.get_ptr();
}

bitmap_font_entity* default_bitmap_glyph_provider::get_font_entity_impl(const String& path, bool loadWhole) {
    return new default_bitmap_font_entity(this, path, loadWhole);
}

}  // namespace swf
