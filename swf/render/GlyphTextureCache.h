#pragma once
// The device-font glyph atlas: a one-byte (alpha) texture atlas into which glyphs are
// rendered by FreeType on first use, optionally with a glow or a blur baked in. Each
// region holds one glyph of one face at one pixel size (modulo 256) with one filter, at
// one pixel from the region's top-left corner.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/render/TextureCache.h"

namespace swf {

class GlyphProvider;
class face_entity;
struct Rect;

class glyph_texture_cache : public TextureCache {
public:
    // In pixels before the glyph scale.
    struct filter_info {
        uint8_t m_glow = 0;
        uint8_t m_blurX = 0;
        uint8_t m_blurY = 0;

        filter_info() = default;
        filter_info(uint8_t glow, uint8_t blurX, uint8_t blurY) : m_glow(glow), m_blurX(blurX), m_blurY(blurY) {}
    };

    glyph_texture_cache(GlyphProvider* provider, int width, int height);
    ~glyph_texture_cache() override;

    static key makeKey(int code, const face_entity* face, int pixelSize, const filter_info& filter);

    // The glyph's rectangle in atlas pixels, rendered first when needed (a full atlas is
    // flushed, then its oldest regions are reused, then it is reset). `out` stays as it
    // was when the glyph cannot be rendered.
    void get_glyph_region(int code, face_entity* face, int pixelSize, const filter_info& filter, Rect& out);
    // Renders the glyph into a new region (a reused one with `reuse`); false when the
    // glyph cannot be rendered or no region is had.
    bool add_glyph_region(int code, face_entity* face, int pixelSize, const filter_info& filter, bool reuse);

private:
    FillResult addGlyphRegion(int code, face_entity* face, int pixelSize, const filter_info& filter, bool reuse);
    // The scratch plane blurred by the filter engine (one pass); the plane that holds the
    // result, or null.
    const uint8_t* blur(int width, int height, int blurX, int blurY);

    GlyphProvider* m_provider;
    // The planes of filtered glyphs.
    array<uint8_t> m_scratch;
    array<uint8_t> m_blurred;
};

}  // namespace swf
