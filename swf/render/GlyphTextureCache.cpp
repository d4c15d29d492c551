/*
 * Finds a glyph's atlas region by a key of character, face, pixel size and filter, and renders it
 * with FreeType when it is not there yet. get_glyph_region drives the attempts, from free space
 * through reuse to a reset, and addGlyphRegion does one attempt. Plain glyphs are copied straight
 * into the atlas, while a glow or a blur is first built in scratch planes that later calls
 * overwrite. The pixel size is set on the face before each render, because glyphs of different
 * sizes share one face.
 */
#include "swf/render/GlyphTextureCache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "swf/core/Rect.h"
#include "swf/render/Effect.h"
#include "swf/render/FaceEntity.h"
#include "swf/render/FilterEngine.h"
#include "swf/render/GlyphBitmap.h"
#include "swf/render/GlyphProvider.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

namespace {

// floor(sqrt(255 * i)): the glow's fall-off curve.
uint8_t glowCurve(int i) {
    // Lifts low values and keeps the ends: 64 gives 127, while 0 and 255 stay as they are.
    static uint8_t s_table[256];
    static bool s_filled = false;
    if (!s_filled) {
        for (int n = 0; n < 256; ++n) s_table[n] = uint8_t(std::floor(std::sqrt(255.0 * n)));
        s_filled = true;
    }
    return s_table[i < 0 ? 0 : (i > 255 ? 255 : i)];
}

int scaled(int value, float scale) { return int(float(value) * scale) % 256; }

FilterEngine::Raster plane(uint8_t* data, int width, int height) {
    FilterEngine::Raster raster;
    raster.data = data;
    raster.width = width;
    raster.height = height;
    raster.pitch = width;
    raster.bytesPerPixel = 1;
    return raster;
}

}  // namespace

glyph_texture_cache::glyph_texture_cache(GlyphProvider* provider, int width, int height)
    : TextureCache(width, height, 1, false, "glyph_texture_cache"), m_provider(provider) {}

glyph_texture_cache::~glyph_texture_cache() = default;

TextureCache::key glyph_texture_cache::makeKey(int code, const face_entity* face, int pixelSize,
                                               const filter_info& filter) {
    // The character takes the low 16 bits and the size the next 8: character 65 at size 24 packs
    // to 0x180041. The filter's three radii get a byte each in the second word.
    const uint32_t glyph = (uint32_t(code) & 0xffff) | (uint32_t(pixelSize & 255) << 16);
    const uint32_t filters = uint32_t(filter.m_glow) | uint32_t(filter.m_blurX) << 16 | uint32_t(filter.m_blurY) << 8;
    return key(face, glyph, filters);
}

void glyph_texture_cache::get_glyph_region(int code, face_entity* face, int pixelSize, const filter_info& filter,
                                           Rect& out) {
    const key k = makeKey(code, face, pixelSize, filter);
    if (const region* r = findRegion(k)) {
        getRegionBounds(r, out);
        return;
    }
    FillResult result = addGlyphRegion(code, face, pixelSize, filter, false);
    // Only a lack of room is worth a flush or a reset: a glyph that does not render
    // would not render afterwards either.
    if (result == NO_ROOM) {
        // Queued draws may still refer to texels that a reused region would overwrite, so they go
        // out first.
        if (RenderHandler* handler = getRenderHandler()) handler->flush();
        result = addGlyphRegion(code, face, pixelSize, filter, true);
    }
    if (result == NO_ROOM) {
        // Earlier regions are given up, so rectangles fetched before this call must not be used
        // for new draws.
        reset();
        addGlyphRegion(code, face, pixelSize, filter, false);
    }
    if (const region* r = findRegion(k)) getRegionBounds(r, out);
}

const uint8_t* glyph_texture_cache::blur(int width, int height, int blurX, int blurY) {
    if (!m_blurred.resize(width * height)) return nullptr;
    std::memset(m_blurred.data(), 0, size_t(width) * size_t(height));
    Filter filter;
    filter.m_kind = Filter::BLUR;
    filter.m_blurX = float(blurX);
    filter.m_blurY = float(blurY);
    filter.m_blurPasses = 1;
    FilterEngine::params p;
    p.filter = &filter;
    p.source = plane(m_scratch.data(), width, height);
    p.destination = plane(m_blurred.data(), width, height);
    FilterEngine::apply(p);
    // Read back from the parameters, so the result is found even if it ends in another plane than
    // m_blurred.
    return p.destination.data;
}

bool glyph_texture_cache::add_glyph_region(int code, face_entity* face, int pixelSize, const filter_info& filter,
                                           bool reuse) {
    return addGlyphRegion(code, face, pixelSize, filter, reuse) == FILLED;
}

TextureCache::FillResult glyph_texture_cache::addGlyphRegion(int code, face_entity* face, int pixelSize,
                                                                   const filter_info& filter, bool reuse) {
    uint8_t* pixels = lock();
    if (!pixels || !face || !face->getFace()) return NOTHING_TO_FILL;
    const float scale = m_provider->getScale();
    const int size = int(float(pixelSize) * scale);
    FT_Face ftFace = face->getFace();
    // FreeType gives index 0 for a character the face lacks; rendering it would put the font's
    // placeholder in the atlas.
    if (size < 1 || FT_Get_Char_Index(ftFace, FT_ULong(code & 0xffff)) == 0) return NOTHING_TO_FILL;
    if (FT_Set_Pixel_Sizes(ftFace, 0, FT_UInt(size))) return NOTHING_TO_FILL;
    if (FT_Load_Char(ftFace, FT_ULong(code & 0xffff), FT_LOAD_RENDER)) return NOTHING_TO_FILL;
    // Taken straight after the load, because the face's glyph slot is overwritten by the next one.
    GlyphBitmap glyph(m_provider->getLibrary(), ftFace->glyph);
    if (!glyph.isValid()) return NOTHING_TO_FILL;

    const int glow = scaled(filter.m_glow, scale);
    const int blurX = scaled(filter.m_blurX, scale);
    const int blurY = scaled(filter.m_blurY, scale);
    // One pixel of border on each side keeps neighbouring glyphs apart.
    int w = glyph.pitch() + 2;
    int h = glyph.rows() + 2;
    if (glow > 0) {
        w += 2 * (glow + 1);
        h += 2 * (glow + 1);
    } else if (blurX || blurY) {
        w += 2 * (blurX + 1);
        h += 2 * (blurY + 1);
    }
    getRegionSizeRequirement(w, h);
    // Not reported as NO_ROOM: emptying the atlas would not make a glyph fit that is larger than
    // the whole texture.
    if (w > getWidth() || h > getHeight()) return NOTHING_TO_FILL;

    region* r = findAvailableRegion(w, h);
    if (!r && reuse) r = findUsedRegion(w, h);
    if (!r) return NO_ROOM;
    // From here the region is registered under its key. If a scratch plane cannot be had, the
    // glyph counts as filled and stays blank, instead of being tried again on each lookup.
    r->m_stamp = takeStamp();
    addRegion(makeKey(code, face, pixelSize, filter), r);
    clearRegion(r);

    uint8_t* origin = regionPixels(r) + pitch() + 1;
    const int atlasPitch = pitch();
    if (glow == 0 && !blurX && !blurY) {
        for (int y = 0; y < glyph.rows(); ++y)
            std::memcpy(origin + size_t(y) * atlasPitch, glyph.row(y), size_t(glyph.width()));
        return FILLED;
    }
    if (!m_scratch.resize(w * h)) return FILLED;
    std::memset(m_scratch.data(), 0, size_t(w) * size_t(h));
    const uint8_t* filtered = m_scratch.data();
    if (glow > 0) {
        const int span = 2 * glow + 1;
        // Stamps the glyph at each offset, weighted by its distance along x plus y from the
        // centre. With a glow of 2 the centre has weight 1, a distance of 2 gives 127, then 179
        // and 213 through the curve, or about 0.84, and a distance of 4 gives nothing.
        for (int dy = 0; dy <= span; ++dy) {
            for (int dx = 0; dx <= span; ++dx) {
                float a = float(2 * glow - std::abs(dx - glow) - std::abs(dy - glow)) / float(2 * glow) * 255.0f;
                a = a < 0 ? 0 : (a > 255 ? 255 : a);
                const float weight = float(glowCurve(glowCurve(int(a)))) / 255.0f;
                if (weight <= 0) continue;
                for (int y = 0; y < glyph.rows(); ++y) {
                    const uint8_t* source = glyph.row(y);
                    uint8_t* target = m_scratch.data() + size_t(y + dy) * w + dx;
                    for (int x = 0; x < glyph.width(); ++x) {
                        const int value = int(float(source[x]) * weight);
                        const uint8_t merged = uint8_t(value > 255 ? 255 : value);
                        // Keeps the strongest stamp instead of a sum, so overlapping stamps do not
                        // saturate the glow.
                        if (merged > target[x]) target[x] = merged;
                    }
                }
            }
        }
    } else {
        // Set in by the blur radius, so the blur has room to spread to the left and upwards too.
        for (int y = 0; y < glyph.rows(); ++y)
            std::memcpy(m_scratch.data() + size_t(y + blurY) * w + blurX, glyph.row(y), size_t(glyph.width()));
        filtered = blur(w, h, blurX, blurY);
        if (!filtered) return FILLED;
    }
    // The origin already lies one pixel inside the region, so copying the full w by h would run
    // into the next region.
    for (int y = 0; y < h - 1; ++y) std::memcpy(origin + size_t(y) * atlasPitch, filtered + size_t(y) * w, size_t(w - 1));
    return FILLED;
}

}  // namespace swf
