/*
 * Remembers the program, blend pair and per-unit textures last given to GL and skips a call that
 * would set the same value again. This state sits in file-level variables where -1 means unknown,
 * so the next request goes through to GL. Code that changes the same state by calling GL directly
 * leaves the record stale.
 */
#include "platform/engine/GLStateCache.h"

namespace engine {
namespace gl {

namespace {
constexpr int kMaxTextureUnits = 8;
GLuint s_program = static_cast<GLuint>(-1);
GLenum s_blendSrc = static_cast<GLenum>(-1);
GLenum s_blendDst = static_cast<GLenum>(-1);
GLuint s_textures[kMaxTextureUnits];
GLuint s_activeUnit = static_cast<GLuint>(-1);
bool s_initialised = false;

void ensureInitialised() {
    if (s_initialised) return;
    for (GLuint& t : s_textures) t = static_cast<GLuint>(-1);
    s_initialised = true;
}

void setBlending(GLenum sfactor, GLenum dfactor) {
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}
}  // namespace

void useProgram(GLuint program) {
    if (program == s_program) return;
    s_program = program;
    glUseProgram(program);
}

void deleteProgram(GLuint program) {
    // GL may hand out a deleted name again. Without forgetting it here, the first use of a new
    // program with that number would be skipped.
    if (program == s_program) s_program = static_cast<GLuint>(-1);
    glDeleteProgram(program);
}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor == s_blendSrc && dfactor == s_blendDst) return;
    s_blendSrc = sfactor;
    s_blendDst = dfactor;
    setBlending(sfactor, dfactor);
}

// Repeats the remembered pair without the comparison in blendFunc, so it also restores GL after
// outside changes. An unknown pair is left alone.
void blendResetToCache() {
    glBlendEquation(GL_FUNC_ADD);
    if (s_blendSrc != static_cast<GLenum>(-1)) setBlending(s_blendSrc, s_blendDst);
}

void bindTexture2DN(GLuint unit, GLuint texture) {
    ensureInitialised();
    // Units 8 and up are ignored without a bind.
    if (unit >= kMaxTextureUnits) return;
    if (s_textures[unit] == texture) return;
    s_textures[unit] = texture;
    if (s_activeUnit != unit) {
        s_activeUnit = unit;
        glActiveTexture(GL_TEXTURE0 + unit);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
}

void bindTexture2D(GLuint texture) { bindTexture2DN(0, texture); }

void deleteTexture(GLuint texture) {
    ensureInitialised();
    for (GLuint& t : s_textures)
        if (t == texture) t = static_cast<GLuint>(-1);
    glDeleteTextures(1, &texture);
}

void invalidateStateCache() {
    // Clearing the flag makes ensureInitialised refill the texture table with -1.
    s_initialised = false;
    ensureInitialised();
    s_program = static_cast<GLuint>(-1);
    s_blendSrc = s_blendDst = static_cast<GLenum>(-1);
    s_activeUnit = static_cast<GLuint>(-1);
}

}  // namespace gl
}  // namespace engine
