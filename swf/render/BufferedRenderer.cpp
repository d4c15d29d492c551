/*
 * Collects vertices in three parallel arrays (positions, texture coordinates, colours) and draws
 * them with GLES2 in batches. The queue methods append to the arrays and call flush when space
 * runs short or the primitive changes. flush lays out the bitmaps, lets setupProgram choose the
 * program and blend function of the requested mode, and issues one glDrawArrays. The additive
 * colour holds for a whole batch, so changing it flushes what is queued. buildPrograms has to run
 * before the first batch, because a mode without a program drops its vertices.
 */
#include "swf/render/BufferedRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/engine/GLStateCache.h"
#include "swf/core/Log.h"
#include "swf/host/TextureBitmapInfo.h"
#include "swf/render/GLES2Shaders.h"
#include "swf/render/TextureCache.h"
#include "swf/runtime/BitmapInfo.h"

namespace swf {

namespace {

// What applyBlendMode makes of the modes it tells apart; every other mode is NORMAL.
bool isKnownMode(int mode) { return mode == 0 || mode == 3 || mode == 4 || mode == 13 || mode == 15 || mode == 16; }

// GLES2 promises 8 attributes; the arrays set up here never go past 16.
constexpr int kMaxAttributes = 16;

}  // namespace

// Takes the bytes as they lie in memory. setupProgram hands them to GL as four separate bytes, so
// the channel order is that of Color whatever the byte order of the machine.
uint32_t packColor(const Color& colour) {
    uint32_t word = 0;
    std::memcpy(&word, &colour, sizeof word);
    return word;
}

BufferedRenderer::BufferedRenderer() {
    // allocate frees the arrays itself; what this call adds is the texture state, with units 1 and
    // 2 unbound and unit 0 selected.
    freeBuffers();
    allocate(kInitialCapacity);
}

BufferedRenderer::~BufferedRenderer() {
    freeBuffers();
    for (int mode = kModeCount - 1; mode >= 0; --mode) {
        // -1 marks a mode that has no program.
        if (m_programs[mode].m_program != -1) engine::gl::deleteProgram(static_cast<GLuint>(m_programs[mode].m_program));
    }
}

// The three pointers must be null or come from an earlier call, since they are freed first. Old
// contents are not carried over, and positions and colours stay uninitialised until vertices are
// written.
void allocateVertexArrays(int count, vector3df*& positions, vector2df*& texCoords, uint32_t*& colours) {
    freeVertexArrays(positions, texCoords, colours);
    positions = static_cast<vector3df*>(malloc_internal(sizeof(vector3df) * size_t(count), MemHint_None));
    texCoords = static_cast<vector2df*>(malloc_internal(sizeof(vector2df) * size_t(count), MemHint_None));
    colours = static_cast<uint32_t*>(malloc_internal(sizeof(uint32_t) * size_t(count), MemHint_None));
    for (int i = 0; i < count; ++i) texCoords[i] = vector2df();
}

void freeVertexArrays(vector3df*& positions, vector2df*& texCoords, uint32_t*& colours) {
    free_internal(positions, 0);
    free_internal(texCoords, 0);
    free_internal(colours, 0);
    positions = nullptr;
    texCoords = nullptr;
    colours = nullptr;
}

// Queued vertices would be lost here, so the queue methods reach this only with an empty batch.
void BufferedRenderer::allocate(int needed) {
    allocateVertexArrays(needed, m_positions, m_texCoords, m_colours);
    m_capacity = needed;
}

void BufferedRenderer::freeBuffers() {
    freeVertexArrays(m_positions, m_texCoords, m_colours);
    // "2D texturing off" on the video planes' units is binding no texture there.
    engine::gl::bindTexture2DN(2, 0);
    engine::gl::bindTexture2DN(1, 0);
    selectTextureUnit(0);
}

void BufferedRenderer::initProgram(int mode, const char* fragmentSource) {
    if (mode < 0 || mode >= kModeCount) return;
    const GLuint vertexShader = loadShader(GL_VERTEX_SHADER, kVertexShaderSource);
    if (!vertexShader) return;
    const GLuint fragmentShader = loadShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fragmentShader) return;
    const GLuint program = glCreateProgram();
    if (!program) return;
    glAttachShader(program, vertexShader);
    checkGlError("glAttachShader");
    glAttachShader(program, fragmentShader);
    checkGlError("glAttachShader");
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // The mode's record is filled only after a successful link, so a failed one leaves it as it
    // was.
    if (linked != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        if (length > 0) {
            char* log = static_cast<char*>(malloc_internal(size_t(length), MemHint_None));
            glGetProgramInfoLog(program, length, nullptr, log);
            std::fprintf(stderr, "Could not link program:\n%s\n", log);
            free_internal(log, size_t(length));
        }
        glDeleteProgram(program);
        return;
    }
    Program& record = m_programs[mode];
    record.m_program = static_cast<int>(program);
    // Each location is followed by the check of its own name.
    auto attribute = [program](const char* name) {
        const int location = glGetAttribLocation(program, name);
        checkGlError((std::string("glGetAttribLocation ") + name).c_str());
        return location;
    };
    auto uniform = [program](const char* name) {
        const int location = glGetUniformLocation(program, name);
        checkGlError((std::string("glGetUniformLocation ") + name).c_str());
        return location;
    };
    record.m_position = attribute("Position");
    record.m_color0 = attribute("Color0");
    record.m_texCoord0 = attribute("TexCoord0");
    record.m_worldViewProjection = uniform("WorldViewProjectionMatrix");
    record.m_textureSampler = uniform("TextureSampler");
    record.m_diffuseColor = uniform("DiffuseColor");
    record.m_additiveColor = uniform("AdditiveColor");
    // A program without these samplers gives -1, which flush takes to mean that there are no extra
    // planes to bind.
    record.m_textureSamplerCb = glGetUniformLocation(program, "TextureSamplerCb");
    record.m_textureSamplerCr = glGetUniformLocation(program, "TextureSamplerCr");
}

void BufferedRenderer::buildPrograms() {
    GLint attributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    checkGlError("glGetIntegerv");
    // Kept between 8 and 16: a driver that reports 32 gives 16, and a query that leaves 0 gives 8.
    m_maxVertexAttribs = std::min(kMaxAttributes, std::max(8, int(attributes)));
    // The modes built here are the ones isKnownMode accepts. A new mode needs an entry in both,
    // and a case in applyBlendMode unless it blends like normal drawing.
    initProgram(0, kPlainFragmentSource);
    initProgram(3, kPremultiplyingFragmentSource);
    initProgram(4, kPremultiplyingFragmentSource);
    initProgram(13, kPremultiplyingFragmentSource);
    initProgram(15, kPlainFragmentSource);
    initProgram(16, kVideoFragmentSource);
    // After a rebuild, a mode that still lacks its program may be logged once more.
    m_reportedMissing = 0;
}

void BufferedRenderer::applyBlendMode() {
    // The request itself is overwritten, so an unknown mode stays 0 until another one is
    // requested.
    if (!isKnownMode(m_requestedBlendMode)) m_requestedBlendMode = 0;
    m_appliedBlendMode = m_requestedBlendMode;
    // Every pair goes through the engine's cache, which touches GL only for a pair it does
    // not hold: a repeated mode costs nothing, and a pair the engine set in between (its
    // own drawing) is replaced.
    switch (m_appliedBlendMode) {
    // Source times target, plus the target where the source is not opaque: an opaque 0.5 over 0.8
    // gives 0.4, and a fully transparent source with colour 0 leaves 0.8.
    case 3: engine::gl::blendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA); break;
    // Lightens without passing 1: 0.5 over 0.5 gives 0.5 + 0.5 * (1 - 0.5) = 0.75.
    case 4: engine::gl::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR); break;
    // Brightens the target in proportion to itself: 0.5 over 0.4 gives 0.2 + 0.4 = 0.6, and black
    // stays black.
    case 13: engine::gl::blendFunc(GL_DST_COLOR, GL_ONE); break;
    case 15: engine::gl::blendFunc(GL_ONE, GL_ZERO); break;  // blending off
    default: {
        // Normal and video blending follow the bitmap of unit 0.
        const bool premultiplied = m_bitmap0 && m_bitmap0->hasPremultipliedAlpha();
        // Premultiplied colours already contain their alpha, and multiplying again would darken
        // them. Half-transparent white is held as 0.5 in one form and 1.0 in the other, and both
        // add 0.5 to the target.
        engine::gl::blendFunc(premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
    }
}

bool BufferedRenderer::setupProgram(const vector3df* positions, const vector2df* texCoords,
                                    const uint32_t* colours) {
    // Has to come first, since it settles the mode whose program is looked up next.
    applyBlendMode();
    const Program& record = m_programs[m_appliedBlendMode];
    if (record.m_program < 0) {
        // One bit per mode, so a missing program is logged once and not for every batch.
        const uint32_t bit = 1u << m_appliedBlendMode;
        if (!(m_reportedMissing & bit)) {
            logError("error: blend mode %d has no shader program; its drawing is dropped\n", m_appliedBlendMode);
            m_reportedMissing |= bit;
        }
        return false;
    }
    engine::gl::useProgram(static_cast<GLuint>(record.m_program));
    checkGlError("glUseProgram");

    const bool alphaOnly = m_bitmap0 && m_bitmap0->getKind() == BitmapInfo::KIND_ALPHA;
    // Red, green and blue are 1 for an alpha-only bitmap and 0 for the others. The uniform is set
    // for each batch because a program keeps its last value.
    const GLfloat diffuse[4] = {alphaOnly ? 1.0f : 0.0f, alphaOnly ? 1.0f : 0.0f, alphaOnly ? 1.0f : 0.0f, 0.0f};
    glUniform4fv(record.m_diffuseColor, 1, diffuse);
    checkGlError("glUniform4fv");
    const GLfloat additive[4] = {m_additiveColor.m_r / 255.0f, m_additiveColor.m_g / 255.0f,
                                 m_additiveColor.m_b / 255.0f, m_additiveColor.m_a / 255.0f};
    glUniform4fv(record.m_additiveColor, 1, additive);
    checkGlError("glUniform4fv");
    glUniformMatrix4fv(record.m_worldViewProjection, 1, GL_FALSE, m_worldViewProjection);
    checkGlError("glUniformMatrix4fv");

    // Other drawing may have left arrays enabled that this program does not use, and the draw
    // could then read through their old pointers.
    for (int i = 0; i < m_maxVertexAttribs; ++i) glDisableVertexAttribArray(static_cast<GLuint>(i));
    // A location of -1 means the linked program has no such active attribute.
    if (record.m_position >= 0) {
        // With no buffer object bound, GL keeps only the address and reads the vertices at
        // glDrawArrays, so the arrays must stay in place until then.
        glVertexAttribPointer(static_cast<GLuint>(record.m_position), 3, GL_FLOAT, GL_FALSE, 0, positions);
        checkGlError("glVertexAttribPointer");
        glEnableVertexAttribArray(static_cast<GLuint>(record.m_position));
        checkGlError("glEnableVertexAttribArray");
    }
    if (record.m_texCoord0 >= 0) {
        glVertexAttribPointer(static_cast<GLuint>(record.m_texCoord0), 2, GL_FLOAT, GL_FALSE, 0, texCoords);
        checkGlError("glVertexAttribPointer");
        glEnableVertexAttribArray(static_cast<GLuint>(record.m_texCoord0));
        checkGlError("glEnableVertexAttribArray");
    }
    if (record.m_color0 >= 0) {
        // Normalised: a byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(static_cast<GLuint>(record.m_color0), 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colours);
        checkGlError("glVertexAttribPointer");
        glEnableVertexAttribArray(static_cast<GLuint>(record.m_color0));
        checkGlError("glEnableVertexAttribArray");
    }
    return true;
}

void BufferedRenderer::queueBuffer(const vector3df* positions, const vector2df* texCoords, uint32_t colour, int n,
                                   int primitive) {
    if (n <= 0 || !positions) return;
    // The 2 leaves room for the joining vertices of a strip and is counted for other primitives
    // too. With 90 vertices queued and 10 more to come, a capacity of 102 flushes and 103 does
    // not.
    if (m_capacity <= m_vertexCount + n + 2 || primitive != m_primitive) flush();
    // Only a batch that was just flushed can get here, so allocate has no vertices to lose.
    if (m_capacity < n + 2) allocate(n + 2);
    m_primitive = primitive;
    // Strips share one draw by repeating their end vertices, which puts triangles without area
    // between them. The strips a b c and d e f are queued as a b c c d d e f f.
    const bool joinStrips = primitive == GL_TRIANGLE_STRIP && m_renderMode == 0;
    auto append = [&](int i) {
        m_positions[m_vertexCount] = positions[i];
        m_texCoords[m_vertexCount] = texCoords ? texCoords[i] : vector2df();
        m_colours[m_vertexCount] = colour;
        ++m_vertexCount;
    };
    if (joinStrips && m_vertexCount > 0) append(0);
    for (int i = 0; i < n; ++i) append(i);
    if (joinStrips) append(n - 1);
}

bool BufferedRenderer::appendIndexed(const vector3df* positions, const vector2df* texCoords, const uint8_t* inner,
                                     uint32_t colour, int vertexCount, const uint16_t* indices, int m) {
    if (!positions || !indices || m <= 0) return false;
    // A list that reaches past its vertices would read beyond the caller's arrays.
    for (int i = 0; i < m; ++i) {
        if (indices[i] >= vertexCount) return false;
    }
    const int room = std::max(m, vertexCount);
    // After this either the batch is empty or the vertices fit, so the allocate below cannot drop
    // queued ones.
    if (m_vertexCount + room >= m_capacity || m_primitive != GL_TRIANGLES) flush();
    const int needed = m_vertexCount + room;
    if (m_capacity < needed) allocate(needed);
    m_primitive = GL_TRIANGLES;
    // The mask has only the alpha byte set, in the layout packColor uses, so its complement clears
    // alpha and keeps the colour.
    const uint32_t transparent = colour & ~packColor(Color(0, 0, 0, 255));
    for (int i = 0; i < m; ++i) {
        // Indices are resolved here because flush draws without an index array: a quad of 4
        // vertices and 6 indices takes 6 entries.
        const int v = indices[i];
        m_positions[m_vertexCount] = positions[v];
        m_texCoords[m_vertexCount] = texCoords ? texCoords[v] : vector2df();
        // A vertex whose `inner` entry is 0 keeps its colour but gets alpha 0, so a triangle fades
        // out from its inner vertices to the others.
        m_colours[m_vertexCount] = inner && !inner[v] ? transparent : colour;
        ++m_vertexCount;
    }
    return true;
}

// A list that appendIndexed refuses is dropped without a log line, as the result is not looked at.
void BufferedRenderer::queueIndexedTriangles(const vector3df* positions, const vector2df* texCoords, uint32_t colour,
                                             int vertexCount, const uint16_t* indices, int indexCount) {
    appendIndexed(positions, texCoords, nullptr, colour, vertexCount, indices, indexCount);
}

void BufferedRenderer::queueIndexedTriangles(const vector3df* positions, const vector2df* texCoords,
                                             const uint8_t* inner, uint32_t colour, int vertexCount,
                                             const uint16_t* indices, int indexCount) {
    appendIndexed(positions, texCoords, inner, colour, vertexCount, indices, indexCount);
}

void BufferedRenderer::setAdditiveColor(const Color& colour) {
    const bool same = m_additiveColorSet && colour.m_r == m_additiveColor.m_r && colour.m_g == m_additiveColor.m_g &&
                      colour.m_b == m_additiveColor.m_b && colour.m_a == m_additiveColor.m_a;
    // The colour is a uniform read when the batch is drawn, so vertices queued under the old one
    // have to go out before it changes.
    if (!same) flush();
    m_additiveColorSet = true;
    m_additiveColor = colour;
}

void BufferedRenderer::clearAdditiveColor() {
    // Clearing a colour that is not set does not break the batch.
    if (m_additiveColorSet) flush();
    m_additiveColor = Color(0, 0, 0, 0);
    m_additiveColorSet = false;
}

void BufferedRenderer::flush() {
    if (m_vertexCount == 0) return;
    // Glyphs are copied into their atlases under a lock, which has to end before the atlases are
    // drawn from.
    TextureCache::unlockAll(m_context);
    BitmapInfo* bitmap0 = m_bitmap0 ? m_bitmap0 : m_defaultBitmap;
    // Selected before the layout, so that texture work done there for plane 0 does not land on
    // another unit.
    selectTextureUnit(0);
    if (bitmap0) bitmap0->layout();
    // A bitmap without pixels (a picture a Loader made, a target not drawn into yet)
    // draws nothing: GL still holds whatever texture was bound last.
    if (!bitmap0 || !bitmap0->isLayout()) {
        m_vertexCount = 0;
        return;
    }
    if (!setupProgram(m_positions, m_texCoords, m_colours)) {
        // Without its program the mode cannot draw: its batches are dropped.
        m_vertexCount = 0;
        return;
    }
    const Program& record = m_programs[m_appliedBlendMode];
    glUniform1i(record.m_textureSampler, 0);
    // Either sampler is enough to count, and decides whether the units are put back after the
    // draw.
    const bool planes = record.m_textureSamplerCb != -1 || record.m_textureSamplerCr != -1;
    if (record.m_textureSamplerCb != -1) {
        selectTextureUnit(1);
        if (m_bitmap1) {
            m_bitmap1->layout();
            m_bitmap1->activate();
        }
        glUniform1i(record.m_textureSamplerCb, 1);
    }
    if (record.m_textureSamplerCr != -1) {
        selectTextureUnit(2);
        if (m_bitmap2) {
            m_bitmap2->layout();
            m_bitmap2->activate();
        }
        glUniform1i(record.m_textureSamplerCr, 2);
    }
    if (planes) {
        // An upload on another unit goes through unit 0: bind plane 0 there again.
        selectTextureUnit(0);
        if (bitmap0) bitmap0->activate();
    }

    glDrawArrays(static_cast<GLenum>(m_primitive), 0, m_vertexCount);
    ++m_drawCount;

    if (planes) {
        // Leaves the texture units as freeBuffers does, so the planes do not stay bound for later
        // drawing.
        engine::gl::bindTexture2DN(2, 0);
        engine::gl::bindTexture2DN(1, 0);
        selectTextureUnit(0);
    }
    // GL has read the arrays by the time glDrawArrays returns, so the next batch may overwrite
    // them from the start.
    m_vertexCount = 0;
}

}  // namespace swf
