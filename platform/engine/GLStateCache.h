#pragma once
// The engine's GL state cache: repeated binds of the same program, blend pair or texture
// are skipped. The pair (GL_ONE, GL_ZERO) turns blending off. After a context loss the
// cache must be invalidated, since nothing it remembers exists any more.

#include <GLES2/gl2.h>

namespace engine {
namespace gl {

void useProgram(GLuint program);
void deleteProgram(GLuint program);
void blendFunc(GLenum sfactor, GLenum dfactor);
void blendResetToCache();
void bindTexture2D(GLuint texture);
void bindTexture2DN(GLuint unit, GLuint texture);
void deleteTexture(GLuint texture);
void invalidateStateCache();

}  // namespace gl
}  // namespace engine
