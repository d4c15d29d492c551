/*
 * Reads a shape's fill styles and turns them into render handler calls. A gradient's records are
 * sampled into a small bitmap, so apply draws gradients and bitmaps by the same call, each through
 * a matrix from shape pixels to texels. setLerp blends two styles and drops the gradient bitmap,
 * and the next apply makes a new one. That bitmap depends on the type and the records, so both
 * must be set before it is made.
 */
#include "swf/render/FillStyle.h"

#include <cmath>

#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/Image.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/Stream.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

namespace {

// MATRIX records of styles map to twips; the shapes' coordinates here are pixels.
constexpr float kTwipsToPixels = 0.05f;

void setPixel(ImageRGBA* image, int x, int y, const Color& color) {
    image->set_pixel(x, y, color.m_r, color.m_g, color.m_b, color.m_a);
}

}  // namespace

void gradientRecord::read(Stream* in, int tagType) {
    m_ratio = static_cast<uint8_t>(in->readU8());
    m_color.read(in, tagType);
}

// The inverse is concatenated last and so acts on a point first, taking it into the SWF gradient
// square of -16384 to 16384. Scale and shift then lay that square over the bitmap: a linear
// gradient gives -16384 / 128 + 128 = 0 and 16384 / 128 + 128 = 256, a radial one 16384 / 512 + 32
// = 64.
Matrix gradientTexelMatrix(int type, const Matrix& record) {
    Matrix square = record;
    square.concatenateScale(kTwipsToPixels);
    Matrix inverse;
    inverse.setInverse(square);
    Matrix texels;
    if (type == FillStyle::LINEAR_GRADIENT) {
        texels.concatenateTranslation(128.0f, 0.0f);
        texels.concatenateScale(1.0f / 128.0f);
    } else {
        texels.concatenateTranslation(32.0f, 32.0f);
        texels.concatenateScale(1.0f / 512.0f);
    }
    texels.concatenate(inverse);
    return texels;
}

// A record scale of 20 twips per bitmap pixel becomes 20 * 0.05 = 1, so one bitmap pixel covers
// one pixel of the shape; the inverse leads from the shape back to the bitmap.
Matrix bitmapFillMatrix(const Matrix& record) {
    Matrix bitmap = record;
    bitmap.concatenateScale(kTwipsToPixels);
    Matrix inverse;
    inverse.setInverse(bitmap);
    return inverse;
}

FillStyle::FillStyle() = default;

FillStyle::~FillStyle() = default;

FillStyle::FillStyle(const FillStyle& other) = default;

FillStyle& FillStyle::operator=(const FillStyle& other) = default;

void FillStyle::read(Stream* in, int tagType, MovieDefinitionSub* movie) {
    m_type = in->readU8();
    if (m_type == SOLID) {
        m_color.read(in, tagType);
        return;
    }
    if (isGradientFill() || m_type == FOCAL_GRADIENT) {
        Matrix record;
        record.read(in);
        const int count = in->readU8() & 0x0f;
        // The records go into temporaries just to move the stream past them, with a tag type that
        // gives RGBA colours. No bitmap is set, so apply on a newly read style finds nothing to
        // draw.
        if (m_type == FOCAL_GRADIENT) {
            for (int i = 0; i < count; ++i) gradientRecord().read(in, 32);
            in->readU16();  // the focal point
            return;
        }
        m_gradientMatrix = gradientTexelMatrix(m_type, record);
        m_gradients.resize(count);
        for (int i = 0; i < count; ++i) m_gradients[i].read(in, tagType);
        if (count > 0) m_color = m_gradients[0].m_color;
        // When getCreateBitmaps is set, a 1 x 1 bitmap stands in. apply builds a bitmap only where
        // there is none, so it then draws this one.
        const bool placeholder = movie && movie->getCreateBitmaps();
        m_gradientBitmap = placeholder ? render::createBitmapInfoEmpty(1, 1) : createGradientBitmap();
        if (movie) movie->addBitmapInfo(m_gradientBitmap.get_ptr());
        return;
    }
    if (isBitmapFill()) {
        const int id = in->readU16();
        m_bitmapCharacter = movie ? movie->getBitmapCharacter(id) : nullptr;
        Matrix record;
        record.read(in);
        m_bitmapMatrix = bitmapFillMatrix(record);
    }
}

void FillStyle::apply(int fillSide, float) const {
    RenderHandler* handler = getRenderHandler();
    if (!handler) return;
    if (m_type == SOLID) {
        handler->fillStyleColor(fillSide, m_color);
        return;
    }
    if (isGradientFill()) {
        if (!m_gradientBitmap) m_gradientBitmap = createGradientBitmap();
        handler->fillStyleBitmap(fillSide, m_gradientBitmap.get_ptr(), m_gradientMatrix, 1);
        return;
    }
    BitmapCharacterDef* bitmap = m_bitmapCharacter.get_ptr();
    BitmapInfo* info = bitmap ? bitmap->getBitmapInfo() : nullptr;
    if (info) handler->fillStyleBitmap(fillSide, info, m_bitmapMatrix, m_type == BITMAP_REPEAT_HARD ? 0 : 1);
}

// Finds the first record at or above the ratio and blends it with the one before, which relies on
// rising ratios. With records at 0 and 200, ratio 50 gives t = 50 / 200 = 0.25.
Color FillStyle::sampleGradient(int ratio) const {
    const int count = m_gradients.size();
    if (count == 0) return Color(0, 0, 0, 0);
    if (ratio < m_gradients[0].m_ratio) return m_gradients[0].m_color;
    for (int i = 1; i < count; ++i) {
        const gradientRecord& below = m_gradients[i - 1];
        const gradientRecord& above = m_gradients[i];
        if (above.m_ratio < ratio) continue;
        // Zero only when the first two records share the ratio asked for; the first one's colour
        // is then used.
        const int span = above.m_ratio - below.m_ratio;
        const float t = span == 0 ? 0.0f : float(ratio - below.m_ratio) / float(span);
        Color result;
        result.setLerp(below.m_color, above.m_color, t);
        return result;
    }
    return m_gradients[count - 1].m_color;
}

BitmapInfo* FillStyle::createGradientBitmap() const {
    const bool linear = m_type == LINEAR_GRADIENT;
    const int width = linear ? kLinearWidth : kRadialSize;
    const int height = linear ? kLinearHeight : kRadialSize;
    ImageRGBA* image = createRGBA(width, height);
    if (!image) return render::createBitmapInfoEmpty(width, height);
    if (linear) {
        for (int x = 0; x < width; ++x) {
            const Color color = sampleGradient(x);
            for (int y = 0; y < height; ++y) setPixel(image, x, y, color);
        }
    } else {
        // The centre lies between texels, at 31.5, so the four innermost texels take ratio 5 and
        // not 0. The corners come to 361 and are clamped, which gives everything outside the
        // circle the colour of ratio 255.
        const double centre = (kRadialSize - 1) * 0.5;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double dx = (x - centre) / centre;
                const double dy = (y - centre) / centre;
                const float distance = static_cast<float>(std::sqrt(dx * dx + dy * dy) * 255.5);
                int ratio = static_cast<int>(std::floor(distance));
                if (ratio > 255) ratio = 255;
                setPixel(image, x, y, sampleGradient(ratio));
            }
        }
    }
    BitmapInfo* bitmap = render::createBitmapInfoRGBA(image, linear ? "GradientLinear" : "GradientRadial");
    delete image;
    return bitmap;
}

void FillStyle::setLerp(const FillStyle& a, const FillStyle& b, float t) {
    m_type = a.m_type;
    m_color.setLerp(a.m_color, b.m_color, t);
    m_gradientMatrix.setLerp(a.m_gradientMatrix, b.m_gradientMatrix, t);
    for (int i = 0; i < m_gradients.size(); ++i) {
        if (i >= a.m_gradients.size() || i >= b.m_gradients.size()) break;
        const gradientRecord& from = a.m_gradients[i];
        const gradientRecord& to = b.m_gradients[i];
        // The added 0.5 rounds to the nearest ratio: 10 to 21 at t = 0.5 gives 15.5 and is stored
        // as 16.
        m_gradients[i].m_ratio =
            static_cast<uint8_t>(static_cast<int>(float(from.m_ratio) + t * (float(to.m_ratio) - float(from.m_ratio)) + 0.5f));
        m_gradients[i].m_color.setLerp(from.m_color, to.m_color, t);
    }
    // Without this, apply would go on drawing the bitmap of the earlier colours.
    m_gradientBitmap = nullptr;
    m_bitmapCharacter = a.m_bitmapCharacter;
    m_bitmapMatrix.setLerp(a.m_bitmapMatrix, b.m_bitmapMatrix, t);
}

}  // namespace swf
