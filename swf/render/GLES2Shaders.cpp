/*
 * Holds the GLSL text of one vertex and three fragment shaders and compiles such text into GL
 * shader objects. The fragment sources must declare vColor0 and vTexCoord0 as the vertex source
 * does, or a program will not link. SPLIT_ALPHA and GAMMA_CORRECTION take effect only when a
 * #define stands in the text given to loadShader, which passes it on unchanged. A GL context must
 * be current for loadShader and checkGlError.
 */
#include "swf/render/GLES2Shaders.h"

#include <GLES2/gl2.h>

#include <cstdio>

#include "swf/core/Array.h"
#include "swf/core/Memory.h"

namespace swf {

const char* const kVertexShaderSource =
    "attribute highp vec4 Position;\n"
    "attribute lowp vec4 Color0;\n"
    "attribute highp vec2 TexCoord0;\n"
    "varying highp vec2 vTexCoord0;\n"
    "uniform highp mat4 WorldViewProjectionMatrix;\n"
    "//uniform mediump vec4 DiffuseColor;\n"
    "varying lowp vec4 vColor0;\n"
    "void main(void)\n"
    "{\n"
    "    gl_Position = WorldViewProjectionMatrix * Position;\n"
    "    vColor0 = Color0;\n"
    "    //vColor0 *= DiffuseColor;\n"
    "    vTexCoord0 = TexCoord0;\n"
    "}\n";

// The plain and the premultiplying sources share everything up to the colour product.
#define SWF_FRAGMENT_COLOUR_PRODUCT \
    "uniform lowp sampler2D TextureSampler;\n" \
    "uniform lowp vec4 DiffuseColor;\n" \
    "uniform lowp vec4 AdditiveColor;\n" \
    "#ifdef SPLIT_ALPHA\n" \
    "uniform lowp sampler2D TextureSampler_alpha;\n" \
    "#endif\n" \
    "varying highp vec2 vTexCoord0;\n" \
    "varying lowp vec4 vColor0;\n" \
    "void main()\n" \
    "{\n" \
    "#ifdef SPLIT_ALPHA\n" \
    "    lowp vec4 color = vec4(texture2D(TextureSampler, vTexCoord0).rgb,\n" \
    "                           texture2D(TextureSampler_alpha, vTexCoord0).g);\n" \
    "#else\n" \
    "    lowp vec4 color = texture2D(TextureSampler, vTexCoord0);\n" \
    "#endif\n" \
    "    color = (color + DiffuseColor) * vColor0;\n"

// With gamma on, contrast shrinks to 93 percent around 0.5 and the power then lifts the result: 0
// becomes 0.035 and then about 0.054, while 1 becomes 0.965 and then about 0.97.
const char* const kPlainFragmentSource =
    SWF_FRAGMENT_COLOUR_PRODUCT
    "#ifdef GAMMA_CORRECTION\n"
    "    color = color + AdditiveColor;\n"
    "    color.rgb = pow((color.rgb - 0.5) * 0.93 + 0.5, vec3(1.0 / 1.15));\n"
    "    gl_FragColor = color;\n"
    "#else\n"
    "    gl_FragColor = color + AdditiveColor;\n"
    "#endif\n"
    "}\n";

const char* const kPremultiplyingFragmentSource =
    SWF_FRAGMENT_COLOUR_PRODUCT
    "    color.rgb *= color.a;\n"
    "    gl_FragColor = color + AdditiveColor;\n"
    "}\n";

// Luma is expanded from video range: a Y of 235/255, about 0.9216, gives 1.164 * 0.8589, about 1,
// which is white when Cb and Cr are 0.5.
const char* const kVideoFragmentSource =
    "uniform lowp sampler2D TextureSampler;\n"
    "uniform lowp sampler2D TextureSamplerCb;\n"
    "uniform lowp sampler2D TextureSamplerCr;\n"
    "uniform lowp vec4 DiffuseColor;\n"
    "uniform lowp vec4 AdditiveColor;\n"
    "varying highp vec2 vTexCoord0;\n"
    "varying lowp vec4 vColor0;\n"
    "void main()\n"
    "{\n"
    "    lowp float Y = texture2D(TextureSampler, vTexCoord0).a;\n"
    "    lowp float Cb = texture2D(TextureSamplerCb, vTexCoord0).a;\n"
    "    lowp float Cr = texture2D(TextureSamplerCr, vTexCoord0).a;\n"
    "    lowp float R = 1.164 * (Y - 0.0627) + 1.596 * (Cr - 0.5);\n"
    "    lowp float G = 1.164 * (Y - 0.0627) - 0.392 * (Cb - 0.5) - 0.813 * (Cr - 0.5);\n"
    "    lowp float B = 1.164 * (Y - 0.0627) + 2.017 * (Cb - 0.5);\n"
    "    lowp vec4 color = vec4(R, G, B, 1.0);\n"
    "    color *= vColor0;\n"
    "    gl_FragColor = color + AdditiveColor;\n"
    "}\n";

// GL can hold several error flags and each call clears one, hence the loop; errors left by earlier
// calls appear under this name too.
void checkGlError(const char* operation) {
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        std::fprintf(stderr, "after %s() glError (0x%x)\n", operation, error);
}

unsigned loadShader(unsigned type, const char* source) {
    // The source as a terminated copy in player memory, the way every string reaches GL.
    array<char> text;
    for (const char* c = source; *c; ++c) text.push_back(*c);
    text.push_back('\0');

    const GLuint shader = glCreateShader(type);
    if (!shader) return 0;
    const char* sources[1] = {text.data()};
    // Without a length array GL reads up to the terminating zero. It copies the text, so the local
    // array may go on return.
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;

    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return shader;
    // The reported length counts the terminator, so the whole log fits.
    char* log = static_cast<char*>(malloc_internal(size_t(length), MemHint_None));
    glGetShaderInfoLog(shader, length, nullptr, log);
    std::fprintf(stderr, "Could not compile shader %d:\n%s\n", int(type), log);
    free_internal(log, size_t(length));
    glDeleteShader(shader);
    return 0;
}

void initGL() {}

}  // namespace swf
