#pragma once
// Small drawing helpers for the GLES2 back-end tests: solid rectangles as mesh strips and
// bitmaps from RGBA or alpha bytes.

#include <cstdint>
#include <vector>

#include "swf/core/CxForm.h"
#include "swf/core/Image.h"
#include "swf/core/Matrix.h"
#include "swf/core/SmartPtr.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/RenderHandler.h"

namespace glestest {

// A rectangle of the colour in pixels (x from the left, y from the top).
inline void fillRect(swf::RenderHandler* handler, float x0, float y0, float x1, float y1, const swf::Color& colour,
                     const swf::Matrix& matrix = swf::Matrix::identity) {
    const float points[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    handler->setMatrix(matrix);
    handler->fillStyleColor(0, colour);
    handler->drawMeshStrip(points, 4);
}

// An RGBA bitmap of width x height pixels (rows top-down).
inline swf::smart_ptr<swf::BitmapInfo> rgbaBitmap(int width, int height, const std::vector<uint8_t>& rgba) {
    swf::ImageRGBA image(width, height);
    for (size_t i = 0; i < rgba.size() && i < size_t(width) * height * 4; ++i) image.m_data[i] = rgba[i];
    return swf::render::createBitmapInfoRGBA(&image, "test");
}

// One colour everywhere.
inline swf::smart_ptr<swf::BitmapInfo> plainBitmap(int width, int height, const swf::Color& c) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {c.m_r, c.m_g, c.m_b, c.m_a});
    return rgbaBitmap(width, height, rgba);
}

inline swf::Rect rect(float x0, float x1, float y0, float y1) { return swf::Rect(x0, x1, y0, y1); }

}  // namespace glestest
