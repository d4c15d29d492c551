/*
 * Makes a colour texture, a depth renderbuffer and a framebuffer on demand and tracks which GL
 * context they belong to. All targets share the counter s_context, which forgetContext raises;
 * each target keeps the count it last bound under, and its names hold only while the two agree.
 * bind brings a target up to the current context, calls make when there is no framebuffer, and
 * clears up through release when that fails.
 */
#include "swf/render/RenderTarget.h"

#include <GLES2/gl2.h>

#include "platform/engine/GLStateCache.h"

namespace swf {

namespace {

// Counts the GL contexts the back end has lived through.
uint64_t s_context = 1;

}  // namespace

// m_context starts at 0 and the counter at 1, so a new target is not current until its first bind.
RenderTarget::RenderTarget(int width, int height) : m_width(width), m_height(height) {}

RenderTarget::~RenderTarget() { release(); }

void RenderTarget::forgetContext() { ++s_context; }

bool RenderTarget::isCurrent() const { return m_context == s_context; }

unsigned RenderTarget::getTexture() const { return isCurrent() ? m_texture : 0; }

bool RenderTarget::takeFailureReport() {
    // bind clears m_failed in a new context but not m_failureReported, so a target reports once in
    // its whole life.
    if (!m_failed || m_failureReported) return false;
    m_failureReported = true;
    return true;
}

void RenderTarget::release() {
    // In a later context the same numbers may name other objects, so then they are only zeroed.
    if (isCurrent()) {
        if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
        if (m_depth) glDeleteRenderbuffers(1, &m_depth);
        if (m_texture) engine::gl::deleteTexture(m_texture);
    }
    m_framebuffer = 0;
    m_depth = 0;
    m_texture = 0;
}

bool RenderTarget::bind() {
    if (!isCurrent()) {
        // Names of a dead context: forgotten, never deleted (they may name new objects).
        m_framebuffer = m_depth = m_texture = 0;
        // Has to come before make: release deletes only for a current target, and a failed make
        // relies on it to free what was half built.
        m_context = s_context;
        m_failed = false;
    }
    if (m_failed) return false;
    if (!m_framebuffer && !make()) {
        release();
        m_failed = true;
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return true;
}

bool RenderTarget::make() {
    GLint maxTexture = 0;
    GLint maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    // Both attachments have the bitmap's size, so the smaller limit decides: with 4096 for
    // textures and 2048 for renderbuffers, a width of 3000 is refused before anything is
    // generated.
    if (m_width < 1 || m_height < 1 || m_width > maxTexture || m_height > maxTexture || m_width > maxRenderbuffer ||
        m_height > maxRenderbuffer)
        return false;

    glGenTextures(1, &m_texture);
    engine::gl::bindTexture2DN(0, m_texture);
    // No mipmaps and clamped edges: what GLES2 samples for a texture of any size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, m_width, m_height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glGenFramebuffers(1, &m_framebuffer);
    // Stays bound on return, even when the check below fails, which is why setTarget binds the
    // screen's framebuffer again.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    // An allocation GL could not make leaves an attachment incomplete.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace swf
