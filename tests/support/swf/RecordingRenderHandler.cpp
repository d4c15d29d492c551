/*
 * Stands in for a real render back end: calls are turned into short text lines passed to record(),
 * and nothing is drawn. Some calls also keep their data, such as points, indices, matrices and
 * bitmap draws, so that a test can check more than the text. install() makes the library create
 * this handler, and current() then finds the instance. Bitmaps made through it are RecordedBitmap
 * objects, which hold a plain copy of the pixels they were given. The exact spelling and spacing
 * of the lines matter to anything that compares them.
 */
#include "tests/support/swf/RecordingRenderHandler.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "swf/core/CxForm.h"
#include "swf/core/Image.h"
#include "swf/core/LibraryServices.h"
#include "swf/core/Matrix.h"
#include "swf/core/MemBuf.h"
#include "swf/render/Effect.h"
#include "swf/render/MeshSet.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/PixelSource.h"

namespace testsupport {

namespace {

// The most recently constructed handler, or null once that one is destroyed. It does not own the
// handler.
RecordingRenderHandler* g_current = nullptr;

// Patterns may use fewer than four values, as printf ignores the spare ones, but each conversion
// must take a double; integers and enums are converted on the way in. %g keeps six significant
// digits, so 1234567 prints as 1.23457e+06. Text beyond 159 characters is cut off.
std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

std::string colorText(const swf::Color& color) {
    return std::to_string(color.m_r) + "," + std::to_string(color.m_g) + "," + std::to_string(color.m_b) + "," +
           std::to_string(color.m_a);
}

// Both x bounds come before the y bounds: a rectangle 20 wide and 10 high at the origin reads
// (0,20,0,10).
std::string rectText(const swf::Rect& rect) {
    return format("(%g,%g,%g,%g)", rect.m_x_min, rect.m_x_max, rect.m_y_min, rect.m_y_max);
}

}  // namespace

// Takes the pixels from the first source present: a given image, a decoded deferred source, alpha
// bytes, a blank alpha area, then a raw buffer. With none of them m_pixels stays empty.
RecordedBitmap::RecordedBitmap(const swf::BitmapInfo::Params& params)
    : swf::BitmapInfo(params.m_kind, params.m_width, params.m_height, params.m_name.c_str()) {
    // Deferred pixels are decoded at once.
    std::unique_ptr<swf::ImageBase> decoded(
        params.m_source && !params.m_image ? params.m_source->decode() : nullptr);
    // A given image is only borrowed, while a decoded one belongs to the unique_ptr and is freed
    // when the constructor ends, hence the copy.
    if (const swf::ImageBase* image = params.m_image ? params.m_image : decoded.get()) {
        for (int y = 0; y < image->m_height; ++y) {
            const uint8_t* row = image->m_data + size_t(y) * size_t(image->m_pitch);
            // Whole rows are copied with their padding, so offsets into m_pixels must step by the
            // image's pitch. A row with 9 bytes of pixels and a pitch of 12 adds 12 bytes.
            m_pixels.insert(m_pixels.end(), row, row + image->m_pitch);
        }
    } else if (params.m_alpha) {
        m_pixels.assign(params.m_alpha, params.m_alpha + params.m_imageWidth * params.m_imageHeight);
    } else if (params.m_kind == swf::BitmapInfo::KIND_ALPHA && params.m_imageWidth > 0 && params.m_imageHeight > 0) {
        // An alpha bitmap with a size but no data starts as zeros, one byte a pixel: 16 x 8 gives
        // 128 bytes.
        m_pixels.assign(size_t(params.m_imageWidth) * size_t(params.m_imageHeight), 0);
    } else if (swf::MemBuf* data = params.m_buffer) {
        m_pixels.assign(data->data(), data->data() + data->size());
        // The buffer is used up here: once its bytes are copied it is destroyed, so the caller
        // must not touch it again.
        swf::destruct(data);
    }
}

RecordingRenderHandler::RecordingRenderHandler() { g_current = this; }

RecordingRenderHandler::~RecordingRenderHandler() {
    // If a newer handler has already taken over, destroying the older one must not clear the
    // pointer to it.
    if (g_current == this) g_current = nullptr;
}

// Changes just the factory in a copy of the current services and leaves the other entries as they
// were. It has to run before the library is initialised for the new handler to be used.
void RecordingRenderHandler::install() {
    swf::LibraryServices services = swf::getLibraryServices();
    services.createRenderHandler = [](const swf::InitializationParameters&) -> swf::RenderHandler* {
        return new RecordingRenderHandler();
    };
    swf::setLibraryServices(services);
}

// Sets the factory to null; a factory that was there before install() is not brought back.
void RecordingRenderHandler::uninstall() {
    swf::LibraryServices services = swf::getLibraryServices();
    services.createRenderHandler = nullptr;
    swf::setLibraryServices(services);
}

RecordingRenderHandler* RecordingRenderHandler::current() { return g_current; }

swf::BitmapInfo* RecordingRenderHandler::createBitmapInfo(const swf::BitmapInfo::Params& params) {
    record("createBitmap " + std::to_string(params.m_kind) + " " + std::to_string(params.m_width) + "x" +
           std::to_string(params.m_height) + " " + params.m_name.c_str());
    return new RecordedBitmap(params);
}

swf::BitmapInfo::Params RecordingRenderHandler::createBitmapInfoParams(swf::TextureHandle) {
    record("bitmapParams");
    return swf::BitmapInfo::Params();
}

// The movie bounds are rounded to four significant digits, so 123.456 is recorded as 123.5, while
// the viewport keeps six.
void RecordingRenderHandler::beginDisplay(swf::Color background, float viewportX, float viewportY,
                                          float viewportWidth, float viewportHeight, float x0, float x1, float y0,
                                          float y1) {
    record("beginDisplay " + colorText(background) +
           format(" (%g,%g,%g,%g)", viewportX, viewportY, viewportWidth, viewportHeight) +
           format(" (%.4g,%.4g,%.4g,%.4g)", x0, x1, y0, y1));
}

void RecordingRenderHandler::endDisplay() { record("endDisplay"); }

void RecordingRenderHandler::beginEffect() { record("beginEffect"); }

void RecordingRenderHandler::endEffect(const swf::Effect& effect, const swf::Rect& bound) {
    std::string kinds;
    // Joins the filter kinds with commas, so kinds 1 and 3 give "1,3". Without filters the list is
    // empty and the line has two spaces before the bound.
    for (int i = 0; i < effect.m_filters.size(); ++i) kinds += (i ? "," : "") + std::to_string(effect.m_filters[i].m_kind);
    record("endEffect " + kinds + " " + rectText(bound));
}

// Recorded and also passed to the base class, as are popTransform and setCamera, so that the base
// class's own handling still takes place.
void RecordingRenderHandler::pushTransform(const swf::Transform& transform, swf::Character* pusher) {
    record("pushTransform");
    swf::RenderHandler::pushTransform(transform, pusher);
}

void RecordingRenderHandler::popTransform() {
    record("popTransform");
    swf::RenderHandler::popTransform();
}

void RecordingRenderHandler::setBlendMode(swf::BlendMode::id mode) { record(format("blend %g", mode)); }

void RecordingRenderHandler::setTarget(swf::BitmapInfo* target) { record(target ? "target" : "target null"); }

void RecordingRenderHandler::clearFrameBuffer() { record("clearFrameBuffer"); }

void RecordingRenderHandler::readFrameBuffer(int x, int y, int width, int height, uint8_t* out) {
    record(format("readFrameBuffer %g,%g %gx%g", x, y, width, height));
    // There is no frame to read, so the caller gets zeros. out must hold width * height * 4 bytes,
    // 400 for a 10 x 10 area; a null pointer or empty area is recorded but not written to.
    if (out && width > 0 && height > 0) std::fill(out, out + size_t(width) * size_t(height) * 4, uint8_t(0));
}

void RecordingRenderHandler::setBufferCapacity(swf::BufferMode mode, int capacity) {
    record(format("bufferCapacity %g %g", mode, capacity));
}

void RecordingRenderHandler::setContext(swf::PlayerContext* context) {
    record(context ? "context" : "context null");
}

void RecordingRenderHandler::setCamera(float fieldOfView, const swf::Size& size) {
    record(format("camera %g %gx%g", fieldOfView, size.m_width, size.m_height));
    swf::RenderHandler::setCamera(fieldOfView, size);
}

void RecordingRenderHandler::drawMeshStrip(const void* points, int count) {
    const float* xy = static_cast<const float*>(points);
    // A point is two floats, so 4 points store 8 values. A count of zero or less still adds an
    // entry, an empty one, which keeps one entry per call.
    meshStrips.emplace_back(xy, xy + 2 * (count > 0 ? count : 0));
    noteDrawingOutsideCache();
    record(format("meshStrip %g", count));
}

void RecordingRenderHandler::drawLineStrip(const void* points, int count) {
    const float* xy = static_cast<const float*>(points);
    lineStrips.emplace_back(xy, xy + 2 * (count > 0 ? count : 0));
    // Pushed together with the strip, so the same index in both lists gives a strip and the matrix
    // that was set when it was drawn.
    lineStripMatrices.push_back(matrix);
    noteDrawingOutsideCache();
    record(format("lineStrip %g", count));
}

void RecordingRenderHandler::draw(swf::RenderCache*, swf::Character*) { record("drawCache"); }

void RecordingRenderHandler::fillStyleDisable(int fill) { record(format("fillDisable %g", fill)); }

void RecordingRenderHandler::fillStyleColor(int fill, const swf::Color& color) {
    record(format("fillColor %g ", fill) + colorText(color));
}

void RecordingRenderHandler::lineStyleDisable() { record("lineDisable"); }

void RecordingRenderHandler::lineStyleColor(swf::Color color) { record("lineColor " + colorText(color)); }

void RecordingRenderHandler::lineStyleWidth(float width) { record(format("lineWidth %g", width)); }

void RecordingRenderHandler::drawBitmap(const swf::Matrix& matrix, swf::BitmapInfo* bitmap, const swf::Rect& coords,
                                        const swf::Rect& uv, swf::Color color) {
    bitmapDraws.push_back(BitmapDraw{matrix, bitmap, coords, uv, color});
    noteDrawingOutsideCache();
    // A null bitmap is accepted and recorded as 0x0.
    const int width = bitmap ? bitmap->getWidth() : 0;
    const int height = bitmap ? bitmap->getHeight() : 0;
    record(format("drawBitmap %gx%g ", width, height) + rectText(coords));
}

void RecordingRenderHandler::rebuild() { record("rebuild"); }

void RecordingRenderHandler::setMatrix(const swf::Matrix& m) {
    // The whole matrix is kept for later line strips, but the text shows only m02 and m12, so
    // matrices that differ elsewhere give the same line.
    matrix = m;
    record(format("matrix %g,%g", matrix.m02, matrix.m12));
}

void RecordingRenderHandler::setCxForm(const swf::CxForm& cxform) {
    // Only the alpha multiplier reaches the text; changes to the other terms do not show.
    record(format("cxform %g", cxform.m_[swf::CxForm::ALPHA][swf::CxForm::MULT]));
}

// Keeps the data of the latest call only, unlike the strips, which pile up. Points (0,0), (10,0),
// (0,10) with indices 0, 1, 2 are recorded as "triangles 3/3 (0,0)-(0,10) 0,1,2": point and index
// counts, first and last point, then the indices. count must not be negative.
void RecordingRenderHandler::drawTriangleList(const void* points, const swf::EdgeAA* edges, int count,
                                              const uint16_t* indices, int indexCount) {
    const float* xy = static_cast<const float*>(points);
    lastPoints.assign(xy, xy + 2 * count);
    lastIndices.assign(indices, indices + (indexCount > 0 ? indexCount : 0));
    noteDrawingOutsideCache();
    // Without edges both ends are null, an empty range that clears what an earlier call left.
    lastEdgeAA.assign(edges ? edges->m_inner.begin() : nullptr, edges ? edges->m_inner.end() : nullptr);
    lastAxisAligned = edges && edges->m_axisAligned;
    std::string line = "triangles " + std::to_string(count) + "/" + std::to_string(indexCount);
    if (count > 0) line += format(" (%g,%g)-(%g,%g)", xy[0], xy[1], xy[2 * count - 2], xy[2 * count - 1]);
    for (int i = 0; i < indexCount; ++i) line += (i == 0 ? " " : ",") + std::to_string(indices[i]);
    record(line);
}

// The fill's matrix is left out of the line, and a null bitmap reads as 0x0.
void RecordingRenderHandler::fillStyleBitmap(int fill, swf::BitmapInfo* bitmap, const swf::Matrix&,
                                             swf::BitmapWrapMode wrapMode) {
    const int width = bitmap ? bitmap->getWidth() : 0;
    const int height = bitmap ? bitmap->getHeight() : 0;
    record("bitmap " + std::to_string(fill) + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
           std::to_string(wrapMode));
}

void RecordingRenderHandler::beginSubmitMask() { record("beginMask"); }

void RecordingRenderHandler::endSubmitMask() { record("endMask"); }

void RecordingRenderHandler::disableMask() { record("disableMask"); }

// The answer is whatever visibleAnswer holds, whatever the bound, so culling can be steered while
// the bounds asked about are kept in order.
bool RecordingRenderHandler::isVisible(const swf::Rect& bound) {
    visibilityQueries.push_back(bound);
    record("visible? " + rectText(bound));
    return visibleAnswer;
}

void RecordingRenderHandler::open() { record("open"); }

void RecordingRenderHandler::beginDisplayCallback() { record("beginCallback"); }

void RecordingRenderHandler::endDisplayCallback() { record("endCallback"); }

void RecordingRenderHandler::flush() { record("flush"); }

}  // namespace testsupport
