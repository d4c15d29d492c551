#pragma once
// The GLES2 back end's shader sources and the small GL helpers that build programs from
// them. GL errors and build failures are printed to standard error and consumed; nothing
// is retried.

namespace swf {

// One vertex source for every program: the projection of client-side positions, the
// vertex colour and the texture coordinate passed on.
extern const char* const kVertexShaderSource;
// Modes 0 and 15: (texel + diffuse) x vertex colour + additive.
extern const char* const kPlainFragmentSource;
// Modes 3, 4 and 13: the same with the colour premultiplied by its alpha before the
// additive colour.
extern const char* const kPremultiplyingFragmentSource;
// Mode 16: Y, Cb and Cr from the alpha of three samplers, converted to RGB.
extern const char* const kVideoFragmentSource;

// Reads glGetError until it answers no error, printing each one after the operation's name.
void checkGlError(const char* operation);
// The compiled shader, or 0 (the info log is printed).
unsigned loadShader(unsigned type, const char* source);
// Nothing to set up beyond the programs.
void initGL();

}  // namespace swf
