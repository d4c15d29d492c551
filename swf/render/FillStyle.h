#pragma once
// How a shape's area is filled: a solid colour, a gradient (with its records and the
// bitmap made from them) or a bitmap. Copies share the bitmaps. A style is read once from
// a shape's style array and handed to the render handler right before each mesh draws.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Color.h"
#include "swf/core/Matrix.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class BitmapCharacterDef;
class BitmapInfo;
class MovieDefinitionSub;
class Stream;

// One stop of a gradient.
struct gradientRecord {
    uint8_t m_ratio = 0;
    Color m_color;

    // A ratio byte, then the colour (RGB for the early shape tags, RGBA otherwise).
    void read(Stream* in, int tagType);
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
    // The gradient bitmaps: 256 x 8 texels for a linear gradient, 64 x 64 for a radial one.
    static constexpr int kLinearWidth = 256;
    static constexpr int kLinearHeight = 8;
    static constexpr int kRadialSize = 64;
    // A gradient record count is the low four bits of its byte.
    static constexpr int kMaxGradientRecords = 15;

    FillStyle();
    ~FillStyle();
    FillStyle(const FillStyle& other);
    FillStyle& operator=(const FillStyle& other);

    bool isBitmapFill() const { return m_type >= BITMAP_REPEAT && m_type <= BITMAP_CLIP_HARD; }
    bool isGradientFill() const { return m_type == LINEAR_GRADIENT || m_type == RADIAL_GRADIENT; }

    // One FILLSTYLE record of a shape tag. The movie (may be null) gives the bitmaps of
    // bitmap fills and keeps the gradient bitmaps made here. A focal gradient is read and
    // dropped: such a fill draws nothing.
    void read(Stream* in, int tagType, MovieDefinitionSub* movie);
    // Solid: the colour; gradient: its bitmap through the gradient matrix, repeated;
    // bitmap: the bitmap through the bitmap matrix (clamped for type 0x42 only). Nothing
    // without a render handler, for a focal gradient or a bitmap fill without a bitmap.
    // The ratio is not used: morph shapes interpolate whole styles instead.
    void apply(int fillSide, float ratio) const;
    // The colour at ratio 0-255 between the records; transparent black without records.
    Color sampleGradient(int ratio) const;
    // A new render bitmap of the gradient (linear or radial by the type).
    BitmapInfo* createGradientBitmap() const;
    // This style becomes a's and b's in-between at t (0 gives a, 1 gives b), record by
    // record for as many records as this style has; the gradient bitmap is made anew at
    // the next apply.
    void setLerp(const FillStyle& a, const FillStyle& b, float t);

    int m_type = SOLID;
    Color m_color;
    // The shape's local pixel coordinates to texels of the gradient bitmap.
    Matrix m_gradientMatrix;
    array<gradientRecord> m_gradients;
    // Built when read, dropped by setLerp, rebuilt by apply; mutable for that.
    mutable smart_ptr<BitmapInfo> m_gradientBitmap;
    smart_ptr<BitmapCharacterDef> m_bitmapCharacter;
    // The shape's local pixel coordinates to bitmap pixels.
    Matrix m_bitmapMatrix;
};

// The matrices of the style records, from the MATRIX as read (its scale maps to twips):
// the shape's local pixels to the texels of the gradient bitmap of that type, and to the
// pixels of a fill's bitmap.
Matrix gradientTexelMatrix(int type, const Matrix& record);
Matrix bitmapFillMatrix(const Matrix& record);

}  // namespace swf
