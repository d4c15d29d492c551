#pragma once
// The bitmap-font glyph atlas: an RGBA texture atlas into which decoded bitmap-font
// glyphs are copied on first use, one region per font, code and pixel size (modulo 256),
// at the region's top-left corner.

#include "swf/render/TextureCache.h"

namespace swf {

class bitmap_font_entity;
struct Rect;

class BitmapGlyphTextureCache : public TextureCache {
public:
    BitmapGlyphTextureCache(int width, int height);

    static key makeKey(int code, const bitmap_font_entity* entity, int pixelSize);

    // The glyph's rectangle in atlas pixels, copied in first when needed (a full atlas is
    // flushed and reset). `out` stays as it was when the glyph cannot be had.
    void get_glyph_region(int code, bitmap_font_entity* entity, int pixelSize, Rect& out);
    bool add_glyph_region(int code, bitmap_font_entity* entity, int pixelSize);

private:
    FillResult addGlyphRegion(int code, bitmap_font_entity* entity, int pixelSize);
};

}  // namespace swf
