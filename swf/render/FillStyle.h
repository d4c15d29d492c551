#pragma once
// How a shape's area is filled: a solid colour, a gradient (with its records and the
// bitmap made from them) or a bitmap. Copies share the bitmaps.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Color.h"
#include "swf/core/Matrix.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class BitmapCharacterDef;
class BitmapInfo;

// One stop of a gradient.
struct gradientRecord {
    uint8_t m_ratio = 0;
    Color m_color;
};

class FillStyle {
public:
    enum Type {
        SOLID = 0x00,
        LINEAR_GRADIENT = 0x10,
        RADIAL_GRADIENT = 0x12,
        FOCAL_GRADIENT = 0x13,
        BITMAP_REPEAT = 0x40,
        BITMAP_CLIP = 0x41,
        BITMAP_REPEAT_HARD = 0x42,
        BITMAP_CLIP_HARD = 0x43
    };

    FillStyle();
    ~FillStyle();
    FillStyle(const FillStyle& other);
    FillStyle& operator=(const FillStyle& other);

    bool isBitmapFill() const { return m_type >= BITMAP_REPEAT && m_type <= BITMAP_CLIP_HARD; }

    int m_type = SOLID;
    Color m_color;
    // The shape's local pixel coordinates to texels of the gradient bitmap.
    Matrix m_gradientMatrix;
    array<gradientRecord> m_gradients;
    smart_ptr<BitmapInfo> m_gradientBitmap;
    smart_ptr<BitmapCharacterDef> m_bitmapCharacter;
    // The shape's local pixel coordinates to bitmap pixels.
    Matrix m_bitmapMatrix;
};

}  // namespace swf
