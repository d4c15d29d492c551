#pragma once
// The layout of one glyph at one pixel size, as a glyph provider measured it: its advance
// in units of 1024 per em and its bounds {x_min, x_max, y_min, y_max} as fractions of the
// glyph's atlas region (x_min, y_min: the origin's place inside the region; x_max, y_max:
// the inked share of it). Without an atlas the glyph's own image is kept, and the
// fractions are of that image. Owned by its face or bitmap font.

#include "swf/core/Memory.h"
#include "swf/core/Rect.h"
#include "swf/core/SmartPtr.h"
#include "swf/runtime/BitmapInfo.h"

namespace swf {

struct glyph_entity {
    SWF_PLAYER_ALLOCATED

    smart_ptr<BitmapInfo> m_bitmap;
    float m_advance = 0;
    Rect m_bounds;
};

// The glyph key of the layout caches: the character code and the pixel size.
inline uint32_t glyphKey(int code, int pixelSize) {
    return (uint32_t(code) & 0xffff) | (uint32_t(pixelSize) << 16);
}

}  // namespace swf
