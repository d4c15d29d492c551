// The GLES2 back end drawing into a bitmap (BitmapData's queue): the bitmap's own
// framebuffer while it is the target, the screen's framebuffer and state again after.

#include <GLES2/gl2.h>

#include <cstring>

#include "swf/core/Log.h"
#include "swf/host/TextureBitmapInfo.h"
#include "swf/render/RenderHandlerGles2.h"
#include "swf/render/RenderTarget.h"

namespace swf {

namespace {

// The cast gives null for a null bitmap as well as for one of another kind, so both end up in
// setTarget's branch without a target.
RenderTarget* renderTargetOf(BitmapInfo* bitmap) {
    TextureBitmapInfo* texture = dynamic_cast<TextureBitmapInfo*>(bitmap);
    return texture ? texture->getRenderTarget() : nullptr;
}

bool isEnabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

void setEnabled(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

// There is a single slot, m_screen, so this may run only while the screen is the target; called
// with a bitmap bound, it would overwrite the screen's values with the bitmap's.
void render_handler_gles2::saveScreen() {
    ScreenState& s = m_screen;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    s.scissorTest = isEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
    s.depthTest = isEnabled(GL_DEPTH_TEST);
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    s.depthWrite = depthWrite == GL_TRUE;
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
    GLboolean colourWrite[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourWrite);
    for (int i = 0; i < 4; ++i) s.colourWrite[i] = colourWrite[i] == GL_TRUE;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour);
    // The batcher's matrix, the viewport size, the mask counters and the blend mode live in this
    // object, not in GL, so they are copied beside the GL state.
    std::memcpy(s.projection, m_batcher.m_worldViewProjection, sizeof s.projection);
    s.viewportWidth = m_viewportWidth;
    s.viewportHeight = m_viewportHeight;
    s.maskLevel = m_maskLevel;
    s.maskDepth = m_maskDepth;
    s.blendMode = m_batcher.m_requestedBlendMode;
}

// Must stay the mirror of saveScreen: a value added to one has to be added to the other, or it
// leaks from the bitmap pass into the screen's.
void render_handler_gles2::restoreScreen() {
    const ScreenState& s = m_screen;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.framebuffer));
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glScissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
    setEnabled(GL_SCISSOR_TEST, s.scissorTest);
    setEnabled(GL_DEPTH_TEST, s.depthTest);
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    glDepthFunc(static_cast<GLenum>(s.depthFunc));
    glColorMask(s.colourWrite[0], s.colourWrite[1], s.colourWrite[2], s.colourWrite[3]);
    glClearColor(s.clearColour[0], s.clearColour[1], s.clearColour[2], s.clearColour[3]);
    std::memcpy(m_batcher.m_worldViewProjection, s.projection, sizeof s.projection);
    m_viewportWidth = s.viewportWidth;
    m_viewportHeight = s.viewportHeight;
    m_maskLevel = s.maskLevel;
    m_maskDepth = s.maskDepth;
    m_batcher.m_requestedBlendMode = s.blendMode;
}

void render_handler_gles2::setTarget(BitmapInfo* bitmap) {
    // Batched geometry belongs to the target it was queued for, so it is drawn before the
    // framebuffer changes.
    m_batcher.flush();
    // Going from bitmap A straight to bitmap B first puts the screen back, so that saveScreen
    // records the screen again and not A.
    if (m_hasTarget) {
        restoreScreen();
        m_hasTarget = false;
    }
    if (!bitmap) return;
    saveScreen();
    // Set before the bind is tried: after a failed bind the next call still has to undo the empty
    // scissor box.
    m_hasTarget = true;
    RenderTarget* target = renderTargetOf(bitmap);
    if (target && target->bind()) {
        glViewport(0, 0, target->getWidth(), target->getHeight());
        // The saved scissor box is in screen coordinates and would cut the bitmap's drawing.
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // A target remembers for itself whether it has reported; bitmaps without one share a flag in
    // the handler, so only the first of them is logged.
    const bool report = target ? target->takeFailureReport() : !m_reportedNoTarget;
    if (!target) m_reportedNoTarget = true;
    if (report) {
        logError("error: a %d x %d bitmap has no framebuffer to draw into; what is drawn into it is dropped\n",
                 bitmap->getWidth(), bitmap->getHeight());
    }
    // Nothing drawn meanwhile may reach the screen: an empty scissor box lets no
    // fragment through, whatever the pass does with masks and colour writes.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_screen.framebuffer));
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
}

}  // namespace swf
