/*
 * Compiles pairs of shader sources into GL programs and keeps three built-in ones that are made on
 * demand. Linking fixes the attribute slots and looks up the common uniforms, which the setters
 * then write; GL writes uniforms to the current program, so use must come before them. The sources
 * are kept, so a program can be built again in a new GL context. Apart from constructing a program
 * object, the work here needs a current context.
 */
#include "platform/engine/GLProgram.h"

#include <vector>

#include "platform/engine/GLStateCache.h"
#include "platform/engine/Log.h"

namespace engine {

const char* const ShaderCache::kPositionColor = "ShaderPositionColor";
const char* const ShaderCache::kPositionTextureColor = "ShaderPositionTextureColor";
const char* const ShaderCache::kPositionTextureUColor = "ShaderPositionTextureUColor";

namespace {

// One colour for the whole draw, from u_color; no colour or texture attribute is read.
const char* kPositionColorVS =
    "attribute vec4 a_position;\n"
    "uniform mat4 u_mvp;\n"
    "void main() { gl_Position = u_mvp * a_position; }\n";
// GLES fragment shaders have no default float precision, so each one here declares it.
const char* kPositionColorFS =
    "precision mediump float;\n"
    "uniform vec4 u_color;\n"
    "void main() { gl_FragColor = u_color; }\n";
// The colour comes with each vertex and tints the texture.
const char* kPositionTextureColorVS =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 u_mvp;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "void main() { gl_Position = u_mvp * a_position; v_color = a_color; v_texCoord = a_texCoord; }\n";
const char* kPositionTextureColorFS =
    "precision mediump float;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }\n";
// Textured like the one above, but tinted by a single uniform, so no colour array is needed.
const char* kPositionTextureUColorVS =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 u_mvp;\n"
    "varying vec2 v_texCoord;\n"
    "void main() { gl_Position = u_mvp * a_position; v_texCoord = a_texCoord; }\n";
const char* kPositionTextureUColorFS =
    "precision mediump float;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "uniform vec4 u_color;\n"
    "void main() { gl_FragColor = u_color * texture2D(u_texture, v_texCoord); }\n";

}  // namespace

// Makes no GL call; the program is usable only after link succeeds.
GLProgram::GLProgram(const std::string& vertexSource, const std::string& fragmentSource)
    : m_vertexSource(vertexSource), m_fragmentSource(fragmentSource) {}

GLProgram::~GLProgram() {
    if (m_program) gl::deleteProgram(m_program);
}

// Returns 0 on failure, which GL never uses as a shader name. A shader returned is the caller's to
// delete.
GLuint GLProgram::compile(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed so that the log still prints as an empty string if GL writes nothing.
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
        printLog("GLProgram: shader does not compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool GLProgram::link() {
    // Both are compiled before either result is checked, so errors in both reach the log.
    GLuint vs = compile(GL_VERTEX_SHADER, m_vertexSource);
    GLuint fs = compile(GL_FRAGMENT_SHADER, m_fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute slots take effect at linking, so they must be bound first. Fixed slots let the
    // same vertex setup serve every program; naming an attribute the shader lacks does no harm.
    glBindAttribLocation(program, kVertexAttribPosition, "a_position");
    glBindAttribLocation(program, kVertexAttribColor, "a_color");
    glBindAttribLocation(program, kVertexAttribTexCoords, "a_texCoord");
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        printLog("GLProgram: program does not link");
        // This program was never made current, so it is deleted directly and not through the state
        // cache.
        glDeleteProgram(program);
        return false;
    }
    // The old program goes only once the new one has linked, so a failed link leaves it in place.
    if (m_program) gl::deleteProgram(m_program);
    m_program = program;
    // A uniform the shader lacks gives -1, which use and the setters check before writing.
    m_mvp = glGetUniformLocation(program, "u_mvp");
    m_color = glGetUniformLocation(program, "u_color");
    m_texture = glGetUniformLocation(program, "u_texture");
    return true;
}

bool GLProgram::reload() {
    // Forgotten, not deleted: in a new context the old number may belong to another object, which
    // link would otherwise delete.
    m_program = 0;
    return link();
}

void GLProgram::use() {
    gl::useProgram(m_program);
    // The sampler reads texture unit 0, so the texture has to be bound there.
    if (m_texture >= 0) glUniform1i(m_texture, 0);
}

void GLProgram::setMvp(const Mat4& mvp) {
    // GLES 2 accepts only GL_FALSE for transpose, so the matrix must already be column by column.
    if (m_mvp >= 0) glUniformMatrix4fv(m_mvp, 1, GL_FALSE, mvp.m);
}

void GLProgram::setColor(const Color4F& color) {
    if (m_color >= 0) glUniform4f(m_color, color.r, color.g, color.b, color.a);
}

// Asks GL on each call; callers that need the location often should keep it until the next link or
// reload.
GLint GLProgram::uniformLocation(const char* name) const { return glGetUniformLocation(m_program, name); }

ShaderCache* ShaderCache::getInstance() {
    // Never deleted, so no GL call is made from it at program exit.
    static ShaderCache* cache = new ShaderCache;
    return cache;
}

ShaderCache::ShaderCache() = default;

// A program is kept even if it does not link, so later calls do not compile it again;
// reloadDefaultShaders does.
void ShaderCache::loadDefaults() {
    if (!m_positionColor) {
        m_positionColor = new GLProgram(kPositionColorVS, kPositionColorFS);
        m_positionColor->link();
    }
    if (!m_positionTextureColor) {
        m_positionTextureColor = new GLProgram(kPositionTextureColorVS, kPositionTextureColorFS);
        m_positionTextureColor->link();
    }
    if (!m_positionTextureUColor) {
        m_positionTextureUColor = new GLProgram(kPositionTextureUColorVS, kPositionTextureUColorFS);
        m_positionTextureUColor->link();
    }
}

// Builds all three on first use, whatever the key; an unknown key gives null. The reference stays
// with the cache.
GLProgram* ShaderCache::programForKey(const std::string& key) {
    loadDefaults();
    if (key == kPositionColor) return m_positionColor;
    if (key == kPositionTextureColor) return m_positionTextureColor;
    if (key == kPositionTextureUColor) return m_positionTextureUColor;
    return nullptr;
}

void ShaderCache::reloadDefaultShaders() {
    if (m_positionColor) m_positionColor->reload();
    if (m_positionTextureColor) m_positionTextureColor->reload();
    if (m_positionTextureUColor) m_positionTextureUColor->reload();
    // Bindings remembered from before must not be mistaken for the new programs, which may have
    // received the same numbers.
    gl::invalidateStateCache();
}

// Dropping the last reference deletes the GL program too, so this needs the context still current.
void ShaderCache::purge() {
    safeRelease(m_positionColor);
    safeRelease(m_positionTextureColor);
    safeRelease(m_positionTextureUColor);
}

}  // namespace engine
