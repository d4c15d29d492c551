/*
 * Presents a FreeType glyph slot as rows of coverage bytes. A grey bitmap is read in place, so its
 * rows last only until the face loads another glyph or is freed, while a monochrome one is
 * expanded into a copy that the destructor releases.
 */
#include "swf/render/GlyphBitmap.h"

#include <cstdlib>

#include FT_BITMAP_H

namespace swf {

GlyphBitmap::GlyphBitmap(FT_Library library, FT_GlyphSlot slot) : m_library(library) {
    FT_Bitmap_Init(&m_converted);
    if (!slot) return;
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode == FT_PIXEL_MODE_MONO) {
        if (FT_Bitmap_Convert(library, bitmap, &m_converted, 1)) {
            FT_Bitmap_Done(library, &m_converted);
            return;
        }
        m_ownsConverted = true;
        const size_t count = size_t(std::abs(m_converted.pitch)) * m_converted.rows;
        for (size_t i = 0; i < count; ++i) m_converted.buffer[i] = uint8_t(-m_converted.buffer[i]);
        bitmap = &m_converted;
    } else if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY) {
        return;
    }
    m_width = int(bitmap->width);
    m_rows = int(bitmap->rows);
    m_pitch = std::abs(bitmap->pitch);
    m_stride = bitmap->pitch;
    // An upward flow starts with the bottom row.
    m_top = bitmap->pitch >= 0 || m_rows == 0 ? bitmap->buffer : bitmap->buffer + long(m_rows - 1) * m_pitch;
    // A blank glyph, such as a space, has no rows and may have no buffer, yet counts as valid.
    m_valid = m_rows == 0 || m_top != nullptr;
}

GlyphBitmap::~GlyphBitmap() {
    if (m_ownsConverted) FT_Bitmap_Done(m_library, &m_converted);
}

}  // namespace swf
