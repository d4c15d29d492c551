#pragma once
// The player's render back end: one handler for the whole library, made by the back end's
// factory, opened once and deleted by finalize. Display objects draw through its
// operations; the base class keeps the stack of 3D transforms that containers push and the
// render cache being recorded, and answers the optional hooks with nothing.

#include <cstdint>

#include "swf/core/HostInterface.h"
#include "swf/core/Memory.h"
#include "swf/core/TransformStack.h"
#include "swf/runtime/BitmapInfo.h"

namespace swf {

class Character;
class CxForm;
class Matrix;
class RenderCache;
class Transform;
struct EdgeAA;
struct Rect;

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
    // 0: normal.
    virtual void setBlendMode(int mode) = 0;
    virtual void setMatrix(const Matrix& matrix) = 0;
    virtual void setCxForm(const CxForm& cxform) = 0;
    virtual void pushTransform(const Transform& transform, Character* pusher);
    virtual void popTransform();
    // Points are (x, y) float pairs in the current matrix's coordinates; the anti-aliasing
    // record may be null.
    virtual void drawTriangleList(const void* points, const EdgeAA* edges, int count, const uint16_t* indices,
                                  int indexCount) = 0;
    virtual void fillStyleBitmap(int fill, BitmapInfo* bitmap, const Matrix& matrix, int wrapMode) = 0;
    // What is drawn between these two becomes the mask of what follows, until disableMask.
    virtual void beginSubmitMask() = 0;
    virtual void endSubmitMask() = 0;
    virtual void disableMask() = 0;
    // Whether a rectangle in screen pixels lies inside the display.
    virtual bool isVisible(const Rect& bound) = 0;
    // Prepares the back end's resources (called once, right after creation).
    virtual void open() = 0;
    // Around a display object's own drawing callback; nothing by default.
    virtual void beginDisplayCallback();
    virtual void endDisplayCallback();

    TransformStack& getTransformStack() { return m_transformStack; }
    // The cache of the container being recorded, or null.
    RenderCache* getRenderCache() const { return m_recordingCache; }
    void setRenderCache(RenderCache* cache) { m_recordingCache = cache; }

private:
    TransformStack m_transformStack;
    RenderCache* m_recordingCache = nullptr;
};

// The library's handler; null before initialize, after finalize and when no back end is
// installed.
RenderHandler* getRenderHandler();

}  // namespace swf
