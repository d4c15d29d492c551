#pragma once
// A bitmap font: pre-rendered glyphs of one face in fixed-size cells of 32-bit pixels,
// found by a bitmap-glyph provider. The subclass reads the glyphs of its file format; this
// base lays them out for the text (bounds as fractions of their atlas region, advances in
// units of 1024 per em) and caches that layout per code and pixel size.

#include <cstdint>

#include "swf/core/Hash.h"
#include "swf/core/RefCounted.h"
#include "swf/core/String.h"
#include "swf/render/GlyphEntity.h"

namespace swf {

class BitmapGlyphProvider;
class BitmapInfo;
struct Rect;

// One decoded glyph: W x H pixels (alpha << 24 | blue << 16 | green << 8 | red), valid
// until the next decode.
struct bitmap_glyph_data {
    int m_pitch = 0;
    int m_width = 0;
    int m_height = 0;
    const uint32_t* m_pixels = nullptr;
};

struct bitmap_glyph_metrics {
    int m_left = 0;
    int m_baseline = 0;
    int m_width = 0;
    int m_height = 0;
    int m_advance = 0;
};

class bitmap_font_entity : public RefCounted {
public:
    bitmap_font_entity(BitmapGlyphProvider* provider, const String& path);
    ~bitmap_font_entity() override;
    bitmap_font_entity(const bitmap_font_entity&) = delete;
    bitmap_font_entity& operator=(const bitmap_font_entity&) = delete;

    // Decodes a glyph: its pixels into `data` and its metrics into `metrics` (either may
    // be null). False when the font has no glyph for the code.
    virtual bool getCharImage(bitmap_glyph_data* data, int code, int pixelSize, bitmap_glyph_metrics* metrics) = 0;

    // The glyph's layout; returns the atlas bitmap, or null without glyph or atlas.
    BitmapInfo* getCharImage(int code, int pixelSize, Rect* bounds, float* advance);

    BitmapGlyphProvider* getProvider() const { return m_provider; }
    const String& getPath() const { return m_path; }
    float getHeight() const { return m_height; }

protected:
    float m_height = 1.0f;

private:
    BitmapGlyphProvider* m_provider;
    String m_path;
    hash<uint32_t, glyph_entity*> m_glyphs;
};

}  // namespace swf
