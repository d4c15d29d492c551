#pragma once
// The framebuffer a bitmap is drawn into (BitmapData): an RGBA texture of the bitmap's
// size as its colour, the pixels the bitmap then shows, and a depth buffer for masks.
// Nothing is made until the first bind. Its GL objects belong to the context they were
// made in: once the context has been recreated they are forgotten (they died with it)
// and the next bind makes them anew, empty.

#include <cstdint>

#include "swf/core/Memory.h"

namespace swf {

class RenderTarget {
public:
    SWF_PLAYER_ALLOCATED

    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Binds the framebuffer, made first when needed. False when GL cannot make it (a size
    // past its limits, an incomplete framebuffer); then it is not tried again in this
    // context, and the framebuffer bound before may have changed.
    bool bind();
    // Deletes the GL objects; the next bind makes them again.
    void release();
    // The texture holding the pixels drawn, or 0 when there is none in this context.
    unsigned getTexture() const;
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // True once, for the first failed bind: the caller says it.
    bool takeFailureReport();

    // The GL context was recreated: every target's objects are gone.
    static void forgetContext();

private:
    bool make();
    bool isCurrent() const;

    int m_width;
    int m_height;
    unsigned m_framebuffer = 0;
    unsigned m_texture = 0;
    unsigned m_depth = 0;
    uint64_t m_context = 0;
    bool m_failed = false;
    bool m_failureReported = false;
};

}  // namespace swf
