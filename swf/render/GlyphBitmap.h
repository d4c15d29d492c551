#pragma once
// A rendered FreeType glyph as 8-bit coverage, rows top to bottom. A one-bit (monochrome)
// bitmap is converted, each value v becoming -v modulo 256 (1 becomes 255).

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace swf {

class GlyphBitmap {
public:
    // The face's rendered glyph slot.
    GlyphBitmap(FT_Library library, FT_GlyphSlot slot);
    ~GlyphBitmap();
    GlyphBitmap(const GlyphBitmap&) = delete;
    GlyphBitmap& operator=(const GlyphBitmap&) = delete;

    // False when the slot holds no coverage this class reads.
    bool isValid() const { return m_valid; }
    int width() const { return m_width; }
    int rows() const { return m_rows; }
    // The bytes from one row to the next (at least the width).
    int pitch() const { return m_pitch; }
    const uint8_t* row(int y) const { return m_top + long(y) * m_stride; }

private:
    FT_Library m_library;
    FT_Bitmap m_converted;
    bool m_ownsConverted = false;
    bool m_valid = false;
    const uint8_t* m_top = nullptr;
    long m_stride = 0;
    int m_width = 0;
    int m_rows = 0;
    int m_pitch = 0;
};

}  // namespace swf
