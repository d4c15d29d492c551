/*
 * Owns an offscreen OpenGL ES context and its framebuffer, maps design units to frame pixels, and
 * turns shell touches into engine touches. The constructor makes the context, but the framebuffer
 * appears once setFrameSize gives a positive size. Frame size, design size and policy feed
 * updateScale, whose scale and viewport rectangle are then used for the GL viewport, the scissor
 * and the touch positions alike. Touches live in a fixed slot table from begin to end or cancel,
 * and each batch goes to the director's dispatcher as one set.
 */
#include "platform/engine/GLView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>

#include "platform/engine/Director.h"
#include "platform/engine/GLStateCache.h"
#include "platform/engine/Log.h"
#include "platform/engine/Touch.h"
#include "platform/engine/TouchDispatcher.h"

namespace engine {

namespace {
GLView* s_sharedView = nullptr;

// Pixels for GL from scene sizes scripts may make as large as they like: kept inside
// what GL takes (NaN gives 0).
GLint toPixels(float value) {
    // 2^30 is exact as a float and fits a GLint, so the cast below cannot overflow. The comparison
    // is negated so that NaN, which fails every ordering test, also enters this branch.
    constexpr float kLimit = 1 << 30;
    if (!(value > -kLimit)) return value != value ? 0 : -(1 << 30);
    return value < kLimit ? static_cast<GLint>(value) : (1 << 30);
}
}  // namespace

GLView* GLView::sharedView() {
    if (!s_sharedView) s_sharedView = new GLView;
    return s_sharedView;
}

// Clears the shared pointer first, then drops the context even if someone else still holds a
// reference to the view. A later sharedView() makes a new view with a new context.
void GLView::purgeSharedView() {
    if (!s_sharedView) return;
    GLView* view = s_sharedView;
    s_sharedView = nullptr;
    view->end();
    view->release();
}

GLView::GLView() { createContext(); }

GLView::~GLView() {
    for (Touch*& t : m_touches) safeRelease(t);
    destroyContext();
}

// Members are set only after every EGL step has succeeded, so a failure leaves m_context null and
// isReady() false. Once the display is initialised, each failing exit undoes what was made before
// it.
bool GLView::createContext() {
    // Extension entry points are looked up at run time, so a missing one is reported here as null.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        printLog("GLView: eglGetPlatformDisplayEXT is not available");
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        printLog("GLView: cannot initialise the surfaceless EGL display (0x%x)", eglGetError());
        return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    // No surface type: the context renders only into its own framebuffer objects.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                       EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
        printLog("GLView: no EGL config for OpenGL ES 2.0 (0x%x)", eglGetError());
        eglTerminate(display);
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        printLog("GLView: cannot create an OpenGL ES 2.0 context (0x%x)", eglGetError());
        eglTerminate(display);
        return false;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        printLog("GLView: cannot make the context current (0x%x)", eglGetError());
        eglDestroyContext(display, context);
        eglTerminate(display);
        return false;
    }
    m_display = display;
    m_context = context;
    // A new context starts with GL defaults and no objects, so bindings remembered from an earlier
    // one would make the cache skip needed calls.
    gl::invalidateStateCache();
    // The size is still zero when the constructor calls this. After recreateContext it is known,
    // and the framebuffer is rebuilt at once.
    if (m_frameSize.width > 0 && m_frameSize.height > 0) createFramebuffer();
    return true;
}

void GLView::destroyContext() {
    if (!m_context) return;
    // Must come before m_context is cleared, because destroyFramebuffer does nothing without a
    // context and its GL deletes need one that is current.
    destroyFramebuffer();
    EGLDisplay display = static_cast<EGLDisplay>(m_display);
    // EGL puts off destroying a context that is still current, so it is unbound first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(m_context));
    // The display is shared by every view of the process and stays initialised.
    m_context = nullptr;
    m_display = nullptr;
    gl::invalidateStateCache();
}

// Replaces the old framebuffer with one of the current frame size, cut to whole pixels. The
// context must be current. With a size below one pixel, or an incomplete framebuffer, the view is
// left with none and m_fbWidth stays 0, which readPixels checks.
bool GLView::createFramebuffer() {
    destroyFramebuffer();
    int w = static_cast<int>(m_frameSize.width), h = static_cast<int>(m_frameSize.height);
    if (w <= 0 || h <= 0) return false;
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
    glGenRenderbuffers(1, &m_depthStencilBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencilBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, w, h);
    // One packed buffer serves as both depth and stencil, so it is attached at two points.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilBuffer);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        printLog("GLView: offscreen framebuffer incomplete (0x%x)", status);
        destroyFramebuffer();
        return false;
    }
    m_fbWidth = w;
    m_fbHeight = h;
    glViewport(0, 0, w, h);
    return true;
}

void GLView::destroyFramebuffer() {
    if (!m_context) return;
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_colorBuffer) glDeleteRenderbuffers(1, &m_colorBuffer);
    if (m_depthStencilBuffer) glDeleteRenderbuffers(1, &m_depthStencilBuffer);
    m_framebuffer = m_colorBuffer = m_depthStencilBuffer = 0;
    m_fbWidth = m_fbHeight = 0;
}

void GLView::setFrameSize(float width, float height) {
    m_frameSize = Size(width, height);
    // Until a design size is set, the first frame size stands in for it. It is kept on later
    // resizes, so the content then scales instead of showing more.
    if (m_designSize.width <= 0 || m_designSize.height <= 0) m_designSize = m_frameSize;
    updateScale();
    if (m_context) {
        makeCurrent();
        createFramebuffer();
    }
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    m_designSize = Size(width, height);
    m_policy = policy;
    updateScale();
}

// ExactFit stretches each axis by itself, ShowAll takes the smaller scale and NoBorder the larger,
// and the viewport is centred in the frame. For a 1920x1080 frame and a 960x640 design the scales
// are 2 and 1.6875. ShowAll gives a 1620x1080 viewport at (150, 0), while NoBorder gives 1920x1280
// at (0, -100), cropping top and bottom.
void GLView::updateScale() {
    if (m_designSize.width <= 0 || m_designSize.height <= 0 || m_frameSize.width <= 0) return;
    m_scaleX = m_frameSize.width / m_designSize.width;
    m_scaleY = m_frameSize.height / m_designSize.height;
    if (m_policy == ResolutionPolicy::ShowAll) m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
    if (m_policy == ResolutionPolicy::NoBorder) m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
    float vpW = m_designSize.width * m_scaleX, vpH = m_designSize.height * m_scaleY;
    m_viewPort = Rect((m_frameSize.width - vpW) / 2, (m_frameSize.height - vpH) / 2, vpW, vpH);
}

// Under NoBorder part of the design is cropped, so the frame is converted back to design units. In
// the 1920x1080 example this gives 960x540, with the visible origin at (0, 50).
Size GLView::getVisibleSize() const {
    if (m_policy == ResolutionPolicy::NoBorder)
        return Size(m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY);
    return m_designSize;
}

Point GLView::getVisibleOrigin() const {
    if (m_policy == ResolutionPolicy::NoBorder) {
        Size visible = getVisibleSize();
        return Point((m_designSize.width - visible.width) / 2, (m_designSize.height - visible.height) / 2);
    }
    return Point();
}

// Skips the EGL switch when the context is already current, but binds the framebuffer again each
// time, since other code may have bound its own. Returns true even while no framebuffer exists.
bool GLView::makeCurrent() {
    if (!m_context) return false;
    EGLDisplay display = static_cast<EGLDisplay>(m_display);
    EGLContext context = static_cast<EGLContext>(m_context);
    if (eglGetCurrentContext() != context && !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return false;
    if (m_framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return true;
}

void GLView::swapBuffers() {
    if (!m_context) return;
    // With no window surface there is nothing to swap. The flush hands the queued commands to the
    // GL, and the counter marks the frame.
    glFlush();
    ++m_swaps;
}

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    glViewport(static_cast<GLint>(x * m_scaleX + m_viewPort.origin.x),
               static_cast<GLint>(y * m_scaleY + m_viewPort.origin.y), static_cast<GLsizei>(w * m_scaleX),
               static_cast<GLsizei>(h * m_scaleY));
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    glScissor(toPixels(x * m_scaleX + m_viewPort.origin.x), toPixels(y * m_scaleY + m_viewPort.origin.y),
              toPixels(w * m_scaleX), toPixels(h * m_scaleY));
}

bool GLView::isScissorEnabled() const { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

// Undoes the mapping of setScissorInPoints from what GL holds. Whole pixels lose the fraction:
// with scale 1.6875 and offset 150, x = 10 is stored as 166 and comes back as about 9.48.
Rect GLView::getScissorRect() const {
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    return Rect((box[0] - m_viewPort.origin.x) / m_scaleX, (box[1] - m_viewPort.origin.y) / m_scaleY,
                box[2] / m_scaleX, box[3] / m_scaleY);
}

std::vector<uint8_t> GLView::readPixels() const {
    std::vector<uint8_t> pixels;
    if (!m_context || m_fbWidth <= 0) return pixels;
    const_cast<GLView*>(this)->makeCurrent();
    pixels.resize(static_cast<size_t>(m_fbWidth) * m_fbHeight * 4);
    // Rows must be packed without padding to match the buffer size and the stride used below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_fbWidth, m_fbHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up.
    size_t stride = static_cast<size_t>(m_fbWidth) * 4;
    // Swaps rows from both ends towards the middle. With 5 rows, 0 and 1 change places with 4 and
    // 3, and row 2 stays.
    for (int y = 0; y < m_fbHeight / 2; ++y)
        std::swap_ranges(pixels.begin() + y * stride, pixels.begin() + (y + 1) * stride,
                         pixels.begin() + (m_fbHeight - 1 - y) * stride);
    return pixels;
}

bool GLView::saveToPng(const std::string& path) const {
    std::vector<uint8_t> pixels = readPixels();
    if (pixels.empty()) return false;
    return writePng(path, pixels.data(), m_fbWidth, m_fbHeight);
}

// The frame size, scales and touches survive, but GL names held elsewhere, such as programs and
// textures, die with the old context and must be made again by their owners. If creation fails,
// the view stays without a context.
bool GLView::recreateContext() {
    destroyContext();
    return createContext();
}

void GLView::end() { destroyContext(); }

void GLView::handleTouchesBegin(int count, const int* ids, const float* xs, const float* ys) {
    TouchSet set;
    for (int i = 0; i < count; ++i) {
        int free = -1;
        bool known = false;
        // One pass finds both a slot already using this id and the first free slot. Slots are
        // filled at once, so an id repeated within the same call is caught too.
        for (int s = 0; s < kMaxTouches; ++s) {
            if (m_touches[s] && m_touches[s]->getId() == ids[i]) known = true;
            if (!m_touches[s] && free < 0) free = s;
        }
        // A touch beyond the ten slots is dropped, and its later moves and end are ignored because
        // no slot carries its id.
        if (known || free < 0) continue;
        Touch* touch = new Touch;
        // Frame pixels become design units by removing the viewport offset and dividing by the
        // scale. With offset (150, 0) and scale 1.6875, (960, 540) becomes (480, 320). The y axis
        // is not flipped here.
        touch->setTouchInfo(ids[i], (xs[i] - m_viewPort.origin.x) / m_scaleX, (ys[i] - m_viewPort.origin.y) / m_scaleY);
        m_touches[free] = touch;
        set.add(touch);
    }
    if (!set.empty()) Director::getInstance()->getTouchDispatcher()->touchesBegan(&set, nullptr);
}

// Ids without a slot are skipped, and nothing is dispatched when none match.
void GLView::handleTouchesMove(int count, const int* ids, const float* xs, const float* ys) {
    TouchSet set;
    for (int i = 0; i < count; ++i)
        for (Touch* t : m_touches)
            if (t && t->getId() == ids[i]) {
                t->moveTo((xs[i] - m_viewPort.origin.x) / m_scaleX, (ys[i] - m_viewPort.origin.y) / m_scaleY);
                set.add(t);
            }
    if (!set.empty()) Director::getInstance()->getTouchDispatcher()->touchesMoved(&set, nullptr);
}

// Shared by end and cancel, which differ only in the dispatcher call. Slots are emptied before the
// dispatch, so a handler already finds them free for new touches.
void GLView::handleTouchesOfEnd(TouchEnd how, int count, const int* ids, const float* xs, const float* ys) {
    TouchSet set;
    for (int i = 0; i < count; ++i)
        for (Touch*& t : m_touches)
            if (t && t->getId() == ids[i]) {
                t->moveTo((xs[i] - m_viewPort.origin.x) / m_scaleX, (ys[i] - m_viewPort.origin.y) / m_scaleY);
                set.add(t);
                t->release();  // the set keeps it for the dispatch
                t = nullptr;
            }
    if (set.empty()) return;
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    if (how == TouchEnd::Ended)
        d->touchesEnded(&set, nullptr);
    else
        d->touchesCancelled(&set, nullptr);
}

void GLView::handleTouchesEnd(int count, const int* ids, const float* xs, const float* ys) {
    handleTouchesOfEnd(TouchEnd::Ended, count, ids, xs, ys);
}

void GLView::handleTouchesCancel(int count, const int* ids, const float* xs, const float* ys) {
    handleTouchesOfEnd(TouchEnd::Cancelled, count, ids, xs, ys);
}

}  // namespace engine
