#pragma once
// One glyph of laid-out text as the text renderer draws it: a device or bitmap-font glyph
// from a glyph atlas (its box as fractions of its atlas region), an outline glyph of the
// movie's font (its index, no bitmap) or an image (kind 2, its box in pixels).

#include <cstdint>

#include "swf/core/Rect.h"
#include "swf/core/RefCounted.h"
#include "swf/core/SmartPtr.h"
#include "swf/runtime/BitmapInfo.h"

namespace swf {

struct Glyph {
    enum Kind { KIND_GLYPH = 0, KIND_IMAGE = 2 };

    // In units of 1024 per em (the font's own units for outline glyphs).
    float m_advance = 512;
    // The atlas bitmap or the glyph's own image; none for outline glyphs.
    smart_ptr<BitmapInfo> m_bitmap;
    Rect m_box;
    // The device face (face_entity) or bitmap font (bitmap_font_entity) that made it.
    RefCounted* m_fontEntity = nullptr;
    uint16_t m_pixelSize = 0;
    // The outline's index in the font, -1 for device, bitmap-font and image glyphs.
    int16_t m_glyphIndex = -1;
    uint16_t m_code = 0;
    uint8_t m_kind = KIND_GLYPH;
};

}  // namespace swf
