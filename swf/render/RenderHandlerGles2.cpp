// The GLES2 back end's state: construction, the frame set-up (projection, orientation,
// depth clear), the state-setting operations, masks in the depth buffer, the visibility
// test, and opening and rebuilding its GL objects.

#include "swf/render/RenderHandlerGles2.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>

#include "swf/host/RenderRebuilder.h"
#include "swf/host/TextureBitmapInfo.h"
#include "swf/render/GLES2Shaders.h"
#include "swf/render/RenderTarget.h"

namespace swf {

namespace {

// Each mask is drawn this much nearer than the one before. The two projections multiplied in
// beginDisplay each negate z, so a vertex's z arrives in clip space unchanged: the first mask of a
// frame lies at 0.999, the second at 0.998, and about 1990 fit before kLowestMaskDepth forces a
// restart.
constexpr float kMaskStep = 0.001f;
// Masks step towards the near plane; before one would leave the clip volume the depth
// buffer is cleared and they start again from the far plane.
constexpr float kLowestMaskDepth = -0.99f;
constexpr int kWhiteSize = 8;

}  // namespace

RenderHandler* createRenderHandler(const InitializationParameters&) { return new render_handler_gles2(); }

// Leaves m_width as it is; the other fields go back to an opaque white, disabled style.
void render_handler_gles2::FillStyle::reset() {
    m_kind = DISABLED;
    m_color = Color(255, 255, 255, 255);
    m_bitmap = nullptr;
    m_matrix = Matrix::identity;
    m_cxform = CxForm::identity;
    m_hasAdditiveColor = false;
}

render_handler_gles2::render_handler_gles2() : m_whiteImage(kWhiteSize, kWhiteSize) {
    // Filled by pitch rather than by width, so any row padding is white too. The guard covers an
    // image that got no pixels.
    if (m_whiteImage.m_data) std::memset(m_whiteImage.m_data, 255, size_t(m_whiteImage.m_pitch) * kWhiteSize);
    BitmapInfo::Params params;
    params.m_kind = BitmapInfo::KIND_RGBA;
    params.m_width = kWhiteSize;
    params.m_height = kWhiteSize;
    params.m_imageWidth = kWhiteSize;
    params.m_imageHeight = kWhiteSize;
    params.m_image = &m_whiteImage;
    m_whiteBitmap = new TextureBitmapInfo(params);
    m_fillStyles[0].reset();
    m_fillStyles[1].reset();
    m_lineStyle.reset();
    m_batcher.m_defaultBitmap = m_whiteBitmap.get_ptr();
    setupRebuildRender(this);
}

render_handler_gles2::~render_handler_gles2() {
    // Unregistered first, so that a rebuild cannot reach a handler that is being taken apart. The
    // batcher's bitmap pointers are then cleared before the white bitmap's reference is given up.
    unInstallRebuildRender();
    freeVertexArrays(m_scratchPositions, m_scratchTexCoords, m_scratchColours);
    m_batcher.m_defaultBitmap = nullptr;
    m_batcher.m_bitmap0 = m_batcher.m_bitmap1 = m_batcher.m_bitmap2 = nullptr;
    m_whiteBitmap = nullptr;
}

BitmapInfo* render_handler_gles2::getWhiteBitmap() const { return m_whiteBitmap.get_ptr(); }

BitmapInfo* render_handler_gles2::createBitmapInfo(const BitmapInfo::Params& params) {
    return new TextureBitmapInfo(params);
}

// The handle is not read: the caller gets default parameters.
BitmapInfo::Params render_handler_gles2::createBitmapInfoParams(TextureHandle) { return BitmapInfo::Params(); }

// Maps left..right and bottom..top to -1..1. With left 0 and right 800, out[0] is 0.0025 and
// out[12] is -1, so x = 800 lands on 1. Swapped bounds flip the axis; equal ones would divide by
// zero.
void render_handler_gles2::buildOrtho(float* out, float left, float right, float bottom, float top, float nearZ,
                                         float farZ) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = 2.0f / (right - left);
    out[5] = 2.0f / (top - bottom);
    out[10] = -2.0f / (farZ - nearZ);
    out[12] = -(right + left) / (right - left);
    out[13] = -(top + bottom) / (top - bottom);
    out[14] = -(farZ + nearZ) / (farZ - nearZ);
    out[15] = 1.0f;
}

void render_handler_gles2::mult(float* out, const float* a, const float* b) {
    // Built in a local array so that out may be one of the inputs, as beginDisplay does with its
    // projection.
    float result[16];
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            result[column * 4 + row] = sum;
        }
    }
    std::memcpy(out, result, sizeof result);
}

void render_handler_gles2::beginDisplay(Color, float, float, float, float, float x0, float x1, float y0,
                                           float y1) {
    // Absolute values, because the bounds may run in either direction. isVisible tests against
    // these sizes.
    m_viewportWidth = std::fabs(x1 - x0);
    m_viewportHeight = std::fabs(y1 - y0);
    // The screen's rows run top-down, a target texture's bottom-up: only the screen is
    // flipped (and turned), so that a target's row 0 is the movie's top.
    float projection[16];
    if (m_hasTarget)
        buildOrtho(projection, -1, 1, -1, 1, -1, 1);
    else
        buildOrtho(projection, -1, 1, 1, -1, -1, 1);
    const OrientationMode orientation = m_hasTarget ? ORIENTATION_0 : getOrientation();
    if (orientation != ORIENTATION_0) {
        // The orientation counts quarter turns: a value of 1 gives an angle of pi/2, so co is
        // about 0 and si is 1.
        const float angle = static_cast<float>(double(orientation) * 3.14159265358979323846 * 0.5);
        const float co = std::cos(angle);
        const float si = std::sin(angle);
        const float rotation[16] = {co, si, 0, 0, -si, co, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        mult(projection, projection, rotation);
    }
    float movie[16];
    buildOrtho(movie, x0, x1, y0, y1, -1, 1);
    // The movie's bounds are applied to a vertex first, then the turn, then the flip.
    mult(m_batcher.m_worldViewProjection, projection, movie);

    m_batcher.clearAdditiveColor();

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // glClear obeys the write masks, so depth writes must be on for the clear. They go off again
    // below, and only beginSubmitMask turns them back on for masks.
    glDepthMask(GL_TRUE);
    if (m_hasTarget) {
        // A target is drawn anew from transparent at every pass.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDepthMask(GL_FALSE);
    // Matches the far plane the depth buffer was just cleared to; any mask then lies in front of
    // it.
    m_maskDepth = 1.0f;
    m_maskLevel = 0;
}

void render_handler_gles2::endDisplay() { m_batcher.flush(); }

void render_handler_gles2::flush() { m_batcher.flush(); }

void render_handler_gles2::setBlendMode(BlendMode::id mode) {
    // Queued vertices are drawn with the mode in force at the flush, so they must go out before it
    // changes. Setting the same mode again keeps the batch growing.
    if (mode != m_batcher.m_requestedBlendMode) m_batcher.flush();
    m_batcher.m_requestedBlendMode = mode;
}

void render_handler_gles2::clearFrameBuffer() {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// out must hold width * height * 4 bytes, 400 for a 10 by 10 area. GL returns the rows bottom-up,
// starting at y.
void render_handler_gles2::readFrameBuffer(int x, int y, int width, int height, uint8_t* out) {
    if (!out || width <= 0 || height <= 0) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

void render_handler_gles2::setRenderMode(RenderMode mode) { m_batcher.m_renderMode = mode; }

void render_handler_gles2::setBufferCapacity(BufferMode, int) {}

void render_handler_gles2::setContext(PlayerContext* context) {
    m_context = context;
    m_batcher.m_context = context;
}

// Needs no flush: vertices are transformed as they are queued, so a new matrix touches only later
// drawing.
void render_handler_gles2::setMatrix(const Matrix& matrix) { m_matrix = matrix; }

// The style setters read this when they are called, so it must be set before the fill or line
// style it should affect.
void render_handler_gles2::setCxForm(const CxForm& cxform) { m_cxform = cxform; }

void render_handler_gles2::beginSubmitMask() {
    // Content queued so far belongs under the old depth and colour state and must be drawn before
    // that changes.
    m_batcher.flush();
    m_batcher.m_requestedBlendMode = BlendMode::MASK;
    ++m_maskLevel;
    glDepthMask(GL_TRUE);
    if (m_maskDepth - kMaskStep < kLowestMaskDepth) {
        // Only the newest mask lets content through, so the older ones may go.
        glClear(GL_DEPTH_BUFFER_BIT);
        m_maskDepth = 1.0f;
    }
    m_maskDepth -= kMaskStep;
    // LEQUAL lets the nearer mask overwrite both the cleared depth and older masks. With colour
    // writes off, the shape leaves only its depth behind.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
}

void render_handler_gles2::endSubmitMask() {
    // Draws the mask's shape while depth writes are still on. Content that follows carries the
    // same m_maskDepth as its z, so the EQUAL test passes only where this mask wrote.
    m_batcher.flush();
    m_batcher.m_requestedBlendMode = BlendMode::NORMAL;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_EQUAL);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void render_handler_gles2::disableMask() {
    // Masked content still queued has to be drawn before the depth test goes off. m_maskDepth is
    // not put back, so the next mask lies nearer than what this one left in the depth buffer.
    m_batcher.flush();
    --m_maskLevel;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// A bound that only touches an edge counts as visible: with a width of 800, one starting at x =
// 800 passes and one starting at 801 does not.
bool render_handler_gles2::isVisible(const Rect& bound) {
    return !(bound.m_x_min > m_viewportWidth || bound.m_x_max < 0 || bound.m_y_max < 0 ||
             bound.m_y_min > m_viewportHeight);
}

void render_handler_gles2::open() {
    // The GL set-up comes before rebuild, which already builds programs and the white texture.
    initGL();
    rebuild();
}

void render_handler_gles2::rebuild() {
    RenderTarget::forgetContext();
    m_batcher.buildPrograms();
    // Whatever blend state GL had died with the context or was the engine's.
    m_batcher.forgetAppliedBlendMode();
    m_whiteBitmap->layout();
}

void render_handler_gles2::reset() {}

void render_handler_gles2::setOrientation(OrientationMode orientation) { m_orientation = orientation; }

OrientationMode render_handler_gles2::getOrientation() { return m_orientation; }

void render_handler_gles2::beginDisplayCallback() {}

void render_handler_gles2::endDisplayCallback() {
    // Puts back the state beginDisplay set, in case the callback's own drawing changed it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

}  // namespace swf
