// The GLES2 back end's drawing: fill and line styles, meshes, line strips, bitmaps and
// video frames.

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/GLStateCache.h"
#include "swf/host/TextureBitmapInfo.h"
#include "swf/render/MeshSet.h"
#include "swf/render/RenderHandlerGles2.h"

namespace swf {

namespace {

uint8_t toUnsignedByte(float value) {
    // Written as a negated test so that NaN gives 0 as well. Values from 255 up are caught before
    // the cast, which would be undefined for them; fractions are cut off, so 127.9 gives 127.
    if (!(value > 0)) return 0;
    return value < 255 ? static_cast<uint8_t>(value) : 255;
}

}  // namespace

void render_handler_gles2::FillStyle::set_bitmap(BitmapInfo* bitmap, const Matrix& matrix, BitmapWrapMode wrap,
                                                    const CxForm& cxform) {
    m_kind = wrap == 0 ? BITMAP_CLAMP : BITMAP_REPEAT;
    m_bitmap = bitmap;
    m_matrix = matrix;
    m_cxform = cxform;
    // Clamped before the multipliers become bytes, since casting a float outside the byte range is
    // undefined. A multiplier of 0.5 gives 127.
    m_cxform.clamp();
    m_color = Color(static_cast<uint8_t>(m_cxform.m_[CxForm::RED][CxForm::MULT] * 255),
                    static_cast<uint8_t>(m_cxform.m_[CxForm::GREEN][CxForm::MULT] * 255),
                    static_cast<uint8_t>(m_cxform.m_[CxForm::BLUE][CxForm::MULT] * 255),
                    static_cast<uint8_t>(m_cxform.m_[CxForm::ALPHA][CxForm::MULT] * 255));
    // Only a positive add term sets the flag. A negative one beside it becomes 0 in apply.
    m_hasAdditiveColor = m_cxform.m_[CxForm::RED][CxForm::ADD] > 0 || m_cxform.m_[CxForm::GREEN][CxForm::ADD] > 0 ||
                         m_cxform.m_[CxForm::BLUE][CxForm::ADD] > 0 || m_cxform.m_[CxForm::ALPHA][CxForm::ADD] > 0;
}

void render_handler_gles2::FillStyle::apply(BufferedRenderer& batcher, const float* points,
                                               vector2df* texCoordsOut, int count, Color& colourOut) const {
    if (m_hasAdditiveColor) {
        batcher.setAdditiveColor(Color(toUnsignedByte(m_cxform.m_[CxForm::RED][CxForm::ADD]),
                                       toUnsignedByte(m_cxform.m_[CxForm::GREEN][CxForm::ADD]),
                                       toUnsignedByte(m_cxform.m_[CxForm::BLUE][CxForm::ADD]),
                                       toUnsignedByte(m_cxform.m_[CxForm::ALPHA][CxForm::ADD])));
    } else {
        // The additive colour is the batcher's state, so one left by an earlier style has to be
        // removed here.
        batcher.clearAdditiveColor();
    }
    if (m_kind == COLOR) {
        colourOut = m_color;
        return;
    }
    // A disabled style leaves colourOut as the caller set it.
    if (m_kind != BITMAP_CLAMP && m_kind != BITMAP_REPEAT) return;
    colourOut = m_color;
    if (!m_bitmap || !points || !texCoordsOut) return;
    // The style's matrix takes a point to bitmap pixels, and these factors bring pixels to the
    // 0..1 range: at a width of 256 with the identity matrix, x = 64 gives u = 0.25. The bitmap's
    // width and height must not be zero.
    const float sx = 1.0f / static_cast<float>(m_bitmap->getWidth());
    const float sy = 1.0f / static_cast<float>(m_bitmap->getHeight());
    const Matrix& m = m_matrix;
    // Uses the points before the current matrix is applied, so the texture moves with the shape.
    for (int i = 0; i < count; ++i) {
        const float x = points[2 * i];
        const float y = points[2 * i + 1];
        texCoordsOut[i] = vector2df(sx * (m.m00 * x + m.m01 * y + m.m02), sy * (m.m10 * x + m.m11 * y + m.m12));
    }
}

// Index 1 selects the second style and every other value the first. Meshes are drawn with the
// first one only.
void render_handler_gles2::fillStyleDisable(int fill) { m_fillStyles[fill == 1 ? 1 : 0].m_kind = FillStyle::DISABLED; }

void render_handler_gles2::fillStyleColor(int fill, const Color& color) {
    FillStyle& style = m_fillStyles[fill == 1 ? 1 : 0];
    // Called first because it writes the kind and colour too, which the next lines replace. The
    // colour transform is worked into the colour here, so a later setCxForm does not change this
    // fill.
    style.set_bitmap(m_whiteBitmap.get_ptr(), Matrix::identity, 0, m_cxform);
    style.m_kind = FillStyle::COLOR;
    style.m_color = m_cxform.transform(color);
    // The add terms are in the colour already.
    style.m_hasAdditiveColor = false;
}

void render_handler_gles2::fillStyleBitmap(int fill, BitmapInfo* bitmap, const Matrix& matrix,
                                              BitmapWrapMode wrapMode) {
    m_fillStyles[fill == 1 ? 1 : 0].set_bitmap(bitmap, matrix, wrapMode, m_cxform);
}

void render_handler_gles2::lineStyleDisable() { m_lineStyle.m_kind = FillStyle::DISABLED; }

// The additive flag stays false from reset, so apply clears the batcher's additive colour for
// lines; the add terms are already in the transformed colour.
void render_handler_gles2::lineStyleColor(Color color) {
    m_lineStyle.m_color = m_cxform.transform(color);
    m_lineStyle.m_kind = FillStyle::COLOR;
}

void render_handler_gles2::lineStyleWidth(float width) { m_lineStyle.m_width = width; }

void render_handler_gles2::reserveScratch(int count) {
    // The arrays grow and are never shrunk. This has to run before transformPoints or a style's
    // apply writes count entries into them.
    if (m_scratchCapacity >= count) return;
    // Solid fills write no texture coordinates: the white texture is read at (0, 0).
    allocateVertexArrays(count, m_scratchPositions, m_scratchTexCoords, m_scratchColours);
    m_scratchCapacity = count;
}

// The scratch arrays must already have room for count points, which are x, y pairs of floats.
void render_handler_gles2::transformPoints(const float* points, int count) {
    const Matrix& m = m_matrix;
    for (int i = 0; i < count; ++i) {
        const float x = points[2 * i];
        const float y = points[2 * i + 1];
        m_scratchPositions[i] = vector3df(m.m00 * x + m.m01 * y + m.m02, m.m10 * x + m.m11 * y + m.m12, m_maskDepth);
    }
    // The transform stack, when it holds anything, is applied on top of the current matrix.
    if (getTransformStack().size() > 0) transformPositions(m_scratchPositions, sizeof(vector3df), count);
}

void render_handler_gles2::useBitmap(BitmapInfo* bitmap) {
    // What is queued will be drawn with m_bitmap0 as it stands at the flush, so a change of bitmap
    // ends the batch, while runs of the same bitmap share one.
    if (bitmap != m_batcher.m_bitmap0) m_batcher.flush();
    m_batcher.m_bitmap0 = bitmap;
}

void render_handler_gles2::drawMeshStrip(const void* points, int count) {
    draw_mesh_primitive(GL_TRIANGLE_STRIP, points, nullptr, count, nullptr, 0);
}

void render_handler_gles2::drawTriangleList(const void* points, const EdgeAA* edges, int count,
                                               const uint16_t* indices, int indexCount) {
    draw_mesh_primitive(GL_TRIANGLES, points, edges, count, indices, indexCount);
}

void render_handler_gles2::draw_mesh_primitive(int primitive, const void* points, const EdgeAA* edges, int n,
                                                  const uint16_t* indices, int m) {
    const FillStyle& fill = m_fillStyles[0];
    if (!points || n <= 0) return;
    // For a bitmap fill this is the alpha multiplier as a byte, so one below 1/255 also skips the
    // mesh.
    if (fill.m_color.m_a == 0) return;
    // The fringe of a shape drawn without rotation or skew adds nothing.
    if (edges && edges->m_axisAligned && m_matrix.m01 == 0 && m_matrix.m10 == 0 && getTransformStack().size() == 0)
        return;
    const float* xy = static_cast<const float*>(points);
    reserveScratch(n + 2);
    transformPoints(xy, n);
    Color colour(255, 255, 255, 255);
    fill.apply(m_batcher, xy, m_scratchTexCoords, n, colour);

    // Solid fills go through the textured path with the white bitmap. Their colour travels with
    // the vertices, so neighbouring solid shapes of different colours need no flush for a change
    // of bitmap.
    BitmapInfo* texture = fill.m_kind == FillStyle::COLOR ? m_whiteBitmap.get_ptr() : fill.m_bitmap;
    if (!texture) return;
    // Placed after the early returns, so a mesh that draws nothing does not count as drawing a
    // recording has missed.
    noteDrawingOutsideCache();
    useBitmap(texture);
    const uint32_t packed = packColor(colour);
    if (!indices || m == 0) {
        m_batcher.queueBuffer(m_scratchPositions, m_scratchTexCoords, packed, n, primitive);
    } else if (edges) {
        // Vertices past the record's flags count as inner.
        const uint8_t* inner = edges->m_inner.size() >= n ? edges->m_inner.data() : nullptr;
        m_batcher.queueIndexedTriangles(m_scratchPositions, m_scratchTexCoords, inner, packed, n, indices, m);
    } else {
        m_batcher.queueIndexedTriangles(m_scratchPositions, m_scratchTexCoords, packed, n, indices, m);
    }
}

void render_handler_gles2::drawLineStrip(const void* points, int n) {
    if (!points || n <= 0) return;
    noteDrawingOutsideCache();
    // Lines are drawn at once, so whatever was queued earlier must be drawn first to keep the
    // painting order. The steps after it set up the bitmap, blend mode and texture unit directly,
    // as this drawing does not pass through the queue.
    m_batcher.flush();
    m_batcher.m_bitmap0 = m_whiteBitmap.get_ptr();
    m_batcher.applyBlendMode();
    reserveScratch(n + 2);
    Color colour(255, 255, 255, 255);
    const float* xy = static_cast<const float*>(points);
    m_lineStyle.apply(m_batcher, xy, m_scratchTexCoords, n, colour);
    selectTextureUnit(0);
    m_whiteBitmap->layout();
    const Matrix& mx = m_matrix;
    // Adds the lengths of the matrix's two rows; the 0.5 below turns the sum into their mean. With
    // the identity matrix and a width of 3 this is 2 * 3 * 0.5 = 3. Lines thinner than 1 are drawn
    // at 1.
    const float scale = std::sqrt(mx.m00 * mx.m00 + mx.m01 * mx.m01) + std::sqrt(mx.m10 * mx.m10 + mx.m11 * mx.m11);
    glLineWidth(std::max(1.0f, scale * m_lineStyle.m_width * 0.5f));
    transformPoints(xy, n);
    const uint32_t packed = packColor(colour);
    for (int i = 0; i < n; ++i) {
        m_scratchColours[i] = packed;
        // Clears coordinates an earlier bitmap mesh may have left in the scratch array, so the
        // whole strip reads the white texture at one point.
        m_scratchTexCoords[i] = vector2df();
    }
    // Without a usable program the strip is dropped.
    if (!m_batcher.setupProgram(m_scratchPositions, m_scratchTexCoords, m_scratchColours)) return;
    glDrawArrays(GL_LINE_STRIP, 0, n);
}

void render_handler_gles2::drawBitmap(const Matrix& m, BitmapInfo* bitmap, const Rect& coords, const Rect& uv,
                                         Color colour) {
    if (!bitmap) return;
    noteDrawingOutsideCache();
    useBitmap(bitmap);
    Point p0;
    Point p1;
    Point p2;
    m.transform(&p0, Point(coords.m_x_min, coords.m_y_min));
    m.transform(&p1, Point(coords.m_x_max, coords.m_y_min));
    m.transform(&p2, Point(coords.m_x_min, coords.m_y_max));
    // The fourth corner follows from the other three because the matrix keeps parallelograms: (0,
    // 0), (10, 0) and (0, 5) give (10, 5).
    Point p3(p1.m_x + p2.m_x - p0.m_x, p1.m_y + p2.m_y - p0.m_y);
    // Snapping comes before the transform stack is applied, so it works on the positions the
    // matrix gave.
    if (isAlignToPixel()) {
        Point* corners[4] = {&p0, &p1, &p2, &p3};
        alignToPixel(corners);
    }
    vector3df positions[4] = {vector3df(p0.m_x, p0.m_y, m_maskDepth), vector3df(p1.m_x, p1.m_y, m_maskDepth),
                              vector3df(p2.m_x, p2.m_y, m_maskDepth), vector3df(p3.m_x, p3.m_y, m_maskDepth)};
    if (getTransformStack().size() > 0) transformPositions(positions, sizeof(vector3df), 4);
    const vector2df texCoords[4] = {vector2df(uv.m_x_min, uv.m_y_min), vector2df(uv.m_x_max, uv.m_y_min),
                                    vector2df(uv.m_x_min, uv.m_y_max), vector2df(uv.m_x_max, uv.m_y_max)};
    // The colour passed in is all that tints a bitmap here; an additive colour left by the last
    // fill must not reach it.
    m_batcher.clearAdditiveColor();
    // Two triangles sharing the edge between corners 1 and 2, with the corners in the order they
    // have in positions and texCoords.
    static const uint16_t s_quad[6] = {0, 1, 2, 1, 2, 3};
    m_batcher.queueIndexedTriangles(positions, texCoords, packColor(colour), 4, s_quad, 6);
}

void render_handler_gles2::drawVideoBitmap(const Matrix& m, BitmapInfo* y, BitmapInfo* cb, BitmapInfo* cr,
                                              const Rect& coords, const Rect& uv, Color colour) {
    // The frame is a batch of its own, with the three planes on units 0, 1 and 2.
    m_batcher.flush();
    // Set before drawBitmap so that its useBitmap finds the luma plane already queued and does not
    // flush.
    m_batcher.m_bitmap0 = y;
    m_batcher.m_bitmap1 = cb;
    m_batcher.m_bitmap2 = cr;
    // Written directly, as the queue was just emptied and setBlendMode would have nothing to
    // flush.
    m_batcher.m_requestedBlendMode = BlendMode::VIDEO;
    drawBitmap(m, y, coords, uv, colour);
    // Draws the frame while the three planes and the video mode are still set. Afterwards the mode
    // is NORMAL whatever it was before, so a caller that needs another must set it again.
    m_batcher.flush();
    m_batcher.m_requestedBlendMode = BlendMode::NORMAL;
    m_batcher.m_bitmap1 = nullptr;
    m_batcher.m_bitmap2 = nullptr;
}

}  // namespace swf
