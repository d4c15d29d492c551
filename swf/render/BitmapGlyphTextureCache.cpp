/*
 * Copies decoded glyphs into regions of a texture atlas and finds them again by key.
 * get_glyph_region fills a missing region and, when no space is left, empties the atlas and tries
 * once more. add_glyph_region makes a single attempt and does not reset anything.
 */
#include "swf/render/BitmapGlyphTextureCache.h"

#include <cstring>

#include "swf/core/Rect.h"
#include "swf/render/BitmapFontEntity.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

BitmapGlyphTextureCache::BitmapGlyphTextureCache(int width, int height)
    : TextureCache(width, height, 4, false, "BitmapGlyphTextureCache") {}

TextureCache::key BitmapGlyphTextureCache::makeKey(int code, const bitmap_font_entity* entity, int pixelSize) {
    // The code takes the low 16 bits and the size the next 8: code 65 at size 24 gives 0x180041.
    return key(entity, (uint32_t(code) & 0xffff) | (uint32_t(pixelSize & 255) << 16), 0);
}

void BitmapGlyphTextureCache::get_glyph_region(int code, bitmap_font_entity* entity, int pixelSize, Rect& out) {
    const key k = makeKey(code, entity, pixelSize);
    if (const region* r = findRegion(k)) {
        getRegionBounds(r, out);
        return;
    }
    if (addGlyphRegion(code, entity, pixelSize) == NO_ROOM) {
        // Drawing still queued may use regions that the reset gives up, so it goes out first.
        if (RenderHandler* handler = getRenderHandler()) handler->flush();
        reset();
        addGlyphRegion(code, entity, pixelSize);
    }
    if (const region* r = findRegion(k)) getRegionBounds(r, out);
}

bool BitmapGlyphTextureCache::add_glyph_region(int code, bitmap_font_entity* entity, int pixelSize) {
    return addGlyphRegion(code, entity, pixelSize) == FILLED;
}

TextureCache::FillResult BitmapGlyphTextureCache::addGlyphRegion(int code, bitmap_font_entity* entity,
                                                                  int pixelSize) {
    uint8_t* pixels = lock();
    if (!pixels || !entity) return NOTHING_TO_FILL;
    bitmap_glyph_data glyph;
    if (!entity->getCharImage(&glyph, code, pixelSize, nullptr) || !glyph.m_pixels) return NOTHING_TO_FILL;
    // One spare column and row, left clear, keep the glyph apart from its neighbour.
    int w = glyph.m_width + 1;
    int h = glyph.m_height + 1;
    getRegionSizeRequirement(w, h);
    // A glyph larger than the whole atlas must not answer NO_ROOM, which would make
    // get_glyph_region flush and reset for nothing.
    if (w > getWidth() || h > getHeight()) return NOTHING_TO_FILL;
    region* r = findAvailableRegion(w, h);
    if (!r) return NO_ROOM;
    r->m_stamp = takeStamp();
    addRegion(makeKey(code, entity, pixelSize), r);
    // The copy below writes only the glyph's own pixels, so the rest of the region is cleared
    // here.
    clearRegion(r);
    uint8_t* origin = regionPixels(r);
    for (int y = 0; y < glyph.m_height; ++y) {
        // The pitch counts bytes and the source pointer steps by 4-byte pixels: a pitch of 128 is
        // 32 pixels per row.
        const uint32_t* source = glyph.m_pixels + size_t(y) * size_t(glyph.m_pitch / 4);
        uint8_t* target = origin + size_t(y) * size_t(pitch());
        // Lowest byte first: red, green, blue, alpha.
        for (int x = 0; x < glyph.m_width; ++x) {
            const uint32_t p = source[x];
            target[4 * x] = uint8_t(p);
            target[4 * x + 1] = uint8_t(p >> 8);
            target[4 * x + 2] = uint8_t(p >> 16);
            target[4 * x + 3] = uint8_t(p >> 24);
        }
    }
    return FILLED;
}

}  // namespace swf
