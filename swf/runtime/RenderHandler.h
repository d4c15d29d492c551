#pragma once
// The player's render back end: one handler for the whole library, made by the back end's
// factory, opened once and deleted by finalize. Display objects draw through its
// operations, and the root's display pass brackets every frame with beginDisplay and
// endDisplay. The base class carries what the display code reads and writes directly: the
// 3D camera, the stack of 3D transforms that containers push, the pixel scale with the
// pixel-alignment switch, and the render cache being recorded. It answers the optional
// hooks with nothing.

#include <cstdint>

#include "swf/core/Color.h"
#include "swf/core/HostInterface.h"
#include "swf/core/Memory.h"
#include "swf/core/Size.h"
#include "swf/core/TransformStack.h"
#include "swf/runtime/BitmapInfo.h"

namespace swf {

class Character;
class CxForm;
class Matrix;
class PlayerContext;
class RenderCache;
class Transform;
struct EdgeAA;
struct Effect;
struct Point;
struct Rect;
struct vector3df;

// The blend modes the back end tells apart: the SWF numbers of PlaceObject3 and two of
// the player's own. Any other value draws as NORMAL.
struct BlendMode {
    typedef int id;
    static constexpr id NORMAL = 0;
    static constexpr id MULTIPLY = 3;
    static constexpr id SCREEN = 4;
    static constexpr id OVERLAY = 13;
    static constexpr id MASK = 15;
    static constexpr id VIDEO = 16;
};

// 0: normal; any other value keeps the batcher from joining triangle strips.
enum RenderMode { RENDER_MODE_NORMAL = 0, RENDER_MODE_SEPARATE_STRIPS = 1 };
// Accepted and ignored.
enum BufferMode { BUFFER_MODE_DEFAULT = 0 };
enum ScreenType { SCREEN_TYPE_DEFAULT = 0 };
enum CursorType { CURSOR_TYPE_DEFAULT = 0 };
// The screen turned by that many quarter turns; 1 and 3 swap the movie's width and height.
enum OrientationMode { ORIENTATION_0 = 0, ORIENTATION_90 = 1, ORIENTATION_180 = 2, ORIENTATION_270 = 3 };
// 0 clamps, anything else repeats.
typedef int BitmapWrapMode;

class RenderHandler {
public:
    SWF_PLAYER_ALLOCATED

    RenderHandler() = default;
    RenderHandler(const RenderHandler&) = delete;
    RenderHandler& operator=(const RenderHandler&) = delete;
    virtual ~RenderHandler();

    // A new bitmap (reference count 0) of the back end made from the parameters.
    virtual BitmapInfo* createBitmapInfo(const BitmapInfo::Params& params) = 0;
    // The parameters of a bitmap for a host texture.
    virtual BitmapInfo::Params createBitmapInfoParams(TextureHandle texture) = 0;
    // Opens a frame: the background, the viewport in screen pixels and the part of movie
    // space (x0..x1, y0..y1) that the whole viewport shows.
    virtual void beginDisplay(Color background, float viewportX, float viewportY, float viewportWidth,
                              float viewportHeight, float x0, float x1, float y0, float y1) = 0;
    virtual void endDisplay() = 0;
    // Around the drawing of a display object with filters; nothing by default.
    virtual void beginEffect();
    virtual void endEffect(const Effect& effect, const Rect& bound);
    virtual void setBlendMode(BlendMode::id mode) = 0;
    // Null: the screen.
    virtual void setTarget(BitmapInfo* target) = 0;
    virtual void clearFrameBuffer() = 0;
    // Reads width x height RGBA pixels into out.
    virtual void readFrameBuffer(int x, int y, int width, int height, uint8_t* out) = 0;
    virtual void setRenderMode(RenderMode mode);
    virtual void setBufferCapacity(BufferMode mode, int capacity) = 0;
    // The player context of the frame being drawn; null once it is over.
    virtual void setContext(PlayerContext* context) = 0;
    virtual void setMatrix(const Matrix& matrix) = 0;
    virtual void setCxForm(const CxForm& cxform) = 0;
    virtual void pushTransform(const Transform& transform, Character* pusher);
    virtual void popTransform();
    // A new frame's 3D state: stores the field of view (degrees) and the size, derives the
    // camera distance (width / tan(fov / 2)) and the half-angle cosine, and empties the
    // transform stack.
    virtual void setCamera(float fieldOfView, const Size& size);
    // Points are (x, y) float pairs in the current matrix's coordinates; the anti-aliasing
    // record may be null.
    virtual void drawMeshStrip(const void* points, int count) = 0;
    virtual void drawTriangleList(const void* points, const EdgeAA* edges, int count, const uint16_t* indices,
                                  int indexCount) = 0;
    virtual void drawLineStrip(const void* points, int count) = 0;
    // Replays a recorded cache for the character.
    virtual void draw(RenderCache* cache, Character* character) = 0;
    virtual void fillStyleDisable(int fill) = 0;
    virtual void fillStyleColor(int fill, const Color& color) = 0;
    virtual void fillStyleBitmap(int fill, BitmapInfo* bitmap, const Matrix& matrix, BitmapWrapMode wrapMode) = 0;
    virtual void lineStyleDisable() = 0;
    virtual void lineStyleColor(Color color) = 0;
    virtual void lineStyleWidth(float width) = 0;
    // A textured quad: coords in the matrix's space, uv in the bitmap's.
    virtual void drawBitmap(const Matrix& matrix, BitmapInfo* bitmap, const Rect& coords, const Rect& uv,
                            Color color) = 0;
    // A video frame in three planes; nothing by default.
    virtual void drawVideoBitmap(const Matrix& matrix, BitmapInfo* y, BitmapInfo* cb, BitmapInfo* cr,
                                 const Rect& coords, const Rect& uv, Color color);
    // What is drawn between these two becomes the mask of what follows, until disableMask.
    virtual void beginSubmitMask() = 0;
    virtual void endSubmitMask() = 0;
    virtual void disableMask() = 0;
    // Draws what is batched; nothing by default.
    virtual void flush();
    // Makes the back end's resources anew after the graphics context was lost.
    virtual void rebuild() = 0;
    virtual void renderScreen(ScreenType type);
    virtual void setCursor(CursorType type);
    // Whether a rectangle in screen pixels lies inside the display.
    virtual bool isVisible(const Rect& bound) = 0;
    // Prepares the back end's resources (called once, right after creation).
    virtual void open() = 0;
    virtual void reset();
    virtual void setOrientation(OrientationMode orientation);
    // ORIENTATION_0 by default.
    virtual OrientationMode getOrientation();
    // Around a display object's own drawing callback; nothing by default.
    virtual void beginDisplayCallback();
    virtual void endDisplayCallback();

    // Called on vertex positions while the transform stack is not empty: it leaves them
    // as they are, so 3D transforms pushed by containers do not move vertices.
    void transformPositions(vector3df* positions, int stride, int count);
    // Moves the four corners of a quad (top-left, top-right, bottom-left, bottom-right)
    // horizontally onto the pixel grid of the alignment scale, by the smaller of the
    // corrections that the left and the right edge need.
    void alignToPixel(Point* corners[4]);

    TransformStack& getTransformStack() { return m_transformStack; }
    // The cache of the container being recorded, or null.
    RenderCache* getRenderCache() const { return m_recordingCache; }
    void setRenderCache(RenderCache* cache) { m_recordingCache = cache; }
    // A back end calls it for what it draws: the cache being recorded holds none of it.
    void noteDrawingOutsideCache();

    bool isAlignToPixel() const { return m_alignToPixel; }
    void setAlignToPixel(bool align) { m_alignToPixel = align; }
    float getCameraDistance() const { return m_cameraDistance; }
    float getFieldOfView() const { return m_fieldOfView; }
    float getHalfAngleCosine() const { return m_halfAngleCosine; }
    const Size& getCameraSize() const { return m_cameraSize; }
    // The root's pixel scale of the frame being drawn.
    float getPixelScale() const { return m_pixelScale; }
    void setPixelScale(float scale) { m_pixelScale = scale; }
    // The scale of the pixel grid that alignToPixel snaps to, and its inverse.
    float getAlignmentScale() const { return m_alignmentScale; }
    float getInverseAlignmentScale() const { return m_inverseAlignmentScale; }
    void setAlignmentScale(float scale, float inverse) {
        m_alignmentScale = scale;
        m_inverseAlignmentScale = inverse;
    }

private:
    bool m_alignToPixel = true;
    float m_cameraDistance = 1000.0f;
    float m_fieldOfView = 90.0f;
    float m_halfAngleCosine = 1.0f;
    TransformStack m_transformStack;
    Size m_cameraSize;
    float m_pixelScale = 1.0f;
    float m_alignmentScale = 1.0f;
    float m_inverseAlignmentScale = 1.0f;
    RenderCache* m_recordingCache = nullptr;
};

// The library's handler; null before initialize, after finalize and when no back end is
// installed.
RenderHandler* getRenderHandler();

// The host layer calls it after each frame it rendered; the engine swaps the buffers, so
// it does nothing.
void swapBuffers();

}  // namespace swf
