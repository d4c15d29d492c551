/*
 * Works out a glyph's layout once and answers later requests from a table keyed by code and pixel
 * size. On a miss the subclass decodes the glyph, and its metrics are divided by the size of the
 * atlas region it needs. No pixels are copied here: the caller gets the layout and the atlas
 * bitmap.
 */
#include "swf/render/BitmapFontEntity.h"

#include "swf/core/Log.h"
#include "swf/core/Rect.h"
#include "swf/render/BitmapGlyphProvider.h"
#include "swf/render/BitmapGlyphTextureCache.h"

namespace swf {

bitmap_font_entity::bitmap_font_entity(BitmapGlyphProvider* provider, const String& path)
    : m_provider(provider), m_path(path) {}

bitmap_font_entity::~bitmap_font_entity() {
    // The table holds plain pointers that this object owns.
    for (auto it = m_glyphs.begin(); it != m_glyphs.end(); ++it) delete it->second;
    m_glyphs.clear();
}

BitmapInfo* bitmap_font_entity::getCharImage(int code, int pixelSize, Rect* bounds, float* advance) {
    const uint32_t key = glyphKey(code, pixelSize);
    glyph_entity* glyph = nullptr;
    if (!m_glyphs.get(key, &glyph)) {
        bitmap_glyph_data data;
        bitmap_glyph_metrics metrics;
        // A failure is not remembered, so the next request for this code tries to decode it again.
        if (!getCharImage(&data, code, pixelSize, &metrics)) return nullptr;
        BitmapGlyphTextureCache* atlas = m_provider ? m_provider->getAtlas() : nullptr;
        if (!atlas) {
            logError("bitmap texture cache not initialized\n");
            return nullptr;
        }
        // The same sizing as in BitmapGlyphTextureCache::addGlyphRegion; the two must agree or the
        // fractions miss the glyph. If w comes back as 32, a width of 20 gives 0.625.
        int w = metrics.m_width + 1;
        int h = metrics.m_height + 1;
        TextureCache::getRegionSizeRequirement(w, h);
        glyph = new glyph_entity();
        glyph->m_bounds.m_x_min = float(metrics.m_left) / float(w);
        glyph->m_bounds.m_x_max = float(metrics.m_width) / float(w);
        glyph->m_bounds.m_y_min = float(metrics.m_baseline) / float(h);
        glyph->m_bounds.m_y_max = float(metrics.m_height) / float(h);
        glyph->m_advance = float(metrics.m_advance);
        m_glyphs.add(key, glyph);
    }
    if (bounds) *bounds = glyph->m_bounds;
    if (advance) *advance = glyph->m_advance;
    BitmapGlyphTextureCache* atlas = m_provider ? m_provider->getAtlas() : nullptr;
    return atlas ? atlas->getBitmap() : nullptr;
}

}  // namespace swf
