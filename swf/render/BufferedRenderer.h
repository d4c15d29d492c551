#pragma once
// The GLES2 back end's batcher: consecutive draw requests that share a bitmap, a
// primitive, a blend mode and an additive colour collect in one client-side vertex array
// and are drawn with a single glDrawArrays when one of these changes or the array is full.
// Triangle strips are joined by degenerate vertices; indexed triangles are expanded on the
// CPU, so both share one array layout. The batcher also owns the shader programs, one per
// blend mode the back end tells apart, and brings the GL blend state to the mode.

#include <cstdint>

#include "swf/core/Color.h"
#include "swf/core/Memory.h"
#include "swf/core/Vector3d.h"
#include "swf/render/Vector2d.h"

namespace swf {

class BitmapInfo;
class PlayerContext;

class BufferedRenderer {
public:
    SWF_PLAYER_ALLOCATED

    static constexpr int kModeCount = 17;
    static constexpr int kInitialCapacity = 1024;

    // One program of the table: its GL name, then its attribute and uniform locations;
    // all -1 until the mode's program is built.
    struct Program {
        int m_program = -1;
        int m_position = -1;
        int m_color0 = -1;
        int m_texCoord0 = -1;
        int m_worldViewProjection = -1;
        int m_textureSampler = -1;
        int m_diffuseColor = -1;
        int m_additiveColor = -1;
        int m_textureSamplerCb = -1;
        int m_textureSamplerCr = -1;
    };

    BufferedRenderer();
    ~BufferedRenderer();
    BufferedRenderer(const BufferedRenderer&) = delete;
    BufferedRenderer& operator=(const BufferedRenderer&) = delete;

    // Builds the program of one mode into its record; a failed build leaves the record as
    // it was (the reason is printed).
    void initProgram(int mode, const char* fragmentSource);
    // Builds the six programs (modes 0, 3, 4, 13, 15, 16); records overwritten, the old
    // program names left alone (after a context loss they died with the context).
    void buildPrograms();
    // Brings the GL blend state to the requested mode through the engine's blend cache;
    // modes the back end does not tell apart become 0.
    void applyBlendMode();
    // Makes the applied mode's program ready for a draw over the arrays: blend state,
    // program, uniforms, attributes. False when the mode has no program (said once per
    // build): the draw must be dropped.
    bool setupProgram(const vector3df* positions, const vector2df* texCoords, const uint32_t* colours);

    // `count` vertices of one primitive (GL_TRIANGLES or GL_TRIANGLE_STRIP), one colour.
    void queueBuffer(const vector3df* positions, const vector2df* texCoords, uint32_t colour, int count,
                     int primitive);
    // The triangles of an index list, expanded into plain vertices. With inner flags, a
    // vertex whose flag is 0 gets the colour with alpha 0 (an anti-aliasing fringe). A list
    // that names a vertex past vertexCount is dropped whole.
    void queueIndexedTriangles(const vector3df* positions, const vector2df* texCoords, uint32_t colour,
                               int vertexCount, const uint16_t* indices, int indexCount);
    void queueIndexedTriangles(const vector3df* positions, const vector2df* texCoords, const uint8_t* inner,
                               uint32_t colour, int vertexCount, const uint16_t* indices, int indexCount);
    // The additive colour of the following vertices; a different colour flushes first.
    void setAdditiveColor(const Color& colour);
    // Back to no additive colour (flushing first when one was set).
    void clearAdditiveColor();
    // Draws what is queued; drops it when bitmap 0 has no pixels to bind.
    void flush();
    void freeBuffers();

    // Forgets the applied blend mode, so that the next draw sets the GL state again.
    void forgetAppliedBlendMode() { m_appliedBlendMode = -1; }

    int m_renderMode = 0;
    int m_vertexCount = 0;
    int m_capacity = 0;
    int m_primitive = 0;
    vector3df* m_positions = nullptr;
    vector2df* m_texCoords = nullptr;
    uint32_t* m_colours = nullptr;
    BitmapInfo* m_bitmap0 = nullptr;
    BitmapInfo* m_bitmap1 = nullptr;
    BitmapInfo* m_bitmap2 = nullptr;
    BitmapInfo* m_defaultBitmap = nullptr;
    PlayerContext* m_context = nullptr;
    int m_requestedBlendMode = 0;
    int m_appliedBlendMode = 0;
    Program m_programs[kModeCount];
    float m_worldViewProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool m_additiveColorSet = false;
    Color m_additiveColor = Color(255, 255, 255, 255);

    // GL draw calls made (for tests and the benchmark).
    int getDrawCount() const { return m_drawCount; }

private:
    // Room for `needed` vertices in fresh arrays (the contents are dropped).
    void allocate(int needed);
    bool appendIndexed(const vector3df* positions, const vector2df* texCoords, const uint8_t* inner, uint32_t colour,
                       int vertexCount, const uint16_t* indices, int indexCount);

    int m_maxVertexAttribs = 8;
    // The modes whose missing program was reported since the last build.
    uint32_t m_reportedMissing = 0;
    int m_drawCount = 0;
};

// The 32-bit vertex colour of a colour: bytes r, g, b, a in memory order.
uint32_t packColor(const Color& colour);

// Three vertex arrays of one capacity in player memory, texture coordinates zeroed (solid
// fills write none); the old arrays are freed first.
void allocateVertexArrays(int count, vector3df*& positions, vector2df*& texCoords, uint32_t*& colours);
void freeVertexArrays(vector3df*& positions, vector2df*& texCoords, uint32_t*& colours);

}  // namespace swf
