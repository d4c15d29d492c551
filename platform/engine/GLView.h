#pragma once
// The GL view: a real OpenGL ES 2.0 context made through Mesa's EGL on the surfaceless
// platform, rendering into an offscreen framebuffer (colour, depth and stencil) of the
// frame size. Nothing here needs a display. The context belongs to the thread that
// creates the view (the GL thread).
//
// It also takes the shell's touch entries (view coordinates, frame pixels) and turns
// them into engine touches for the director's touch dispatcher.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"

namespace engine {

enum class ResolutionPolicy { ExactFit, ShowAll, NoBorder };

class GLView : public Ref {
public:
    // The engine's shared view, created on first use (on the GL thread).
    static GLView* sharedView();
    static void purgeSharedView();

    // False when EGL or the context could not be made (the reason is logged).
    bool isReady() const { return m_context != nullptr; }

    void setFrameSize(float width, float height);
    Size getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return m_designSize; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // The part of the design resolution the frame shows.
    Size getVisibleSize() const;
    Point getVisibleOrigin() const;

    // Makes the context current and binds the offscreen framebuffer.
    bool makeCurrent();
    // Ends a frame: the image is complete in the framebuffer.
    void swapBuffers();
    unsigned int swapCount() const { return m_swaps; }
    // Sets the GL viewport for a rectangle in design units.
    void setViewPortInPoints(float x, float y, float w, float h);
    // The scissor rectangle in design units (the scissor test is switched on and off
    // with glEnable and glDisable), and what GL holds now, converted back.
    void setScissorInPoints(float x, float y, float w, float h);
    bool isScissorEnabled() const;
    Rect getScissorRect() const;

    // Reads the framebuffer: RGBA rows top-down (row 0 is the top of the picture).
    std::vector<uint8_t> readPixels() const;
    // Writes the framebuffer to a PNG file; false on failure.
    bool saveToPng(const std::string& path) const;

    // Drops the context and every GL object, then makes a fresh context (what a lost
    // context on the device looks like to the engine).
    bool recreateContext();
    void end();

    // Touch entries from the shell: ids and positions in view coordinates.
    void handleTouchesBegin(int count, const int* ids, const float* xs, const float* ys);
    void handleTouchesMove(int count, const int* ids, const float* xs, const float* ys);
    void handleTouchesEnd(int count, const int* ids, const float* xs, const float* ys);
    void handleTouchesCancel(int count, const int* ids, const float* xs, const float* ys);

private:
    GLView();
    ~GLView() override;
    bool createContext();
    void destroyContext();
    bool createFramebuffer();
    void destroyFramebuffer();
    void updateScale();
    enum class TouchEnd { Ended, Cancelled };
    void handleTouchesOfEnd(TouchEnd how, int count, const int* ids, const float* xs, const float* ys);

    void* m_display = nullptr;  // EGLDisplay
    void* m_context = nullptr;  // EGLContext
    unsigned int m_framebuffer = 0, m_colorBuffer = 0, m_depthStencilBuffer = 0;
    int m_fbWidth = 0, m_fbHeight = 0;
    Size m_frameSize;
    Size m_designSize;
    ResolutionPolicy m_policy = ResolutionPolicy::ExactFit;
    float m_scaleX = 1, m_scaleY = 1;
    Rect m_viewPort;
    unsigned int m_swaps = 0;

    static constexpr int kMaxTouches = 10;
    class Touch* m_touches[kMaxTouches] = {};
};

// Writes RGBA pixels, rows top-down, to a PNG file.
bool writePng(const std::string& path, const uint8_t* rgba, int width, int height);
// Reads a PNG file into RGBA rows top-down; false on failure.
bool readPng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height);
bool readPngFromMemory(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height);

}  // namespace engine
