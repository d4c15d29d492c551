#pragma once
// A render back end that writes down every call it gets, one line each, so tests can
// compare what the display code drew with an exact trace. install() makes the next
// swf::initialize create one (through the library services); current() is that handler
// until finalize deletes it.

#include <cstdint>
#include <string>
#include <vector>

#include "swf/core/Matrix.h"
#include "swf/core/Rect.h"
#include "swf/runtime/RenderHandler.h"

namespace testsupport {

// A bitmap the handler made, with a copy of what it was made from: the rows of an RGB or
// RGBA image (3 or 4 bytes a pixel), the alpha block (zeroes when the alpha bitmap was
// made without pixels), or the native data. lock hands out that copy for writing; each
// unlock counts as one upload.
class RecordedBitmap : public swf::BitmapInfo {
public:
    explicit RecordedBitmap(const swf::BitmapInfo::Params& params);

    void setTexture(void* texture) override { m_texture = texture; }
    bool hasPremultipliedAlpha() const override { return m_premultiplied; }
    void setPremultipliedAlpha(bool premultiplied) override { m_premultiplied = premultiplied; }
    unsigned char* lock() override {
        ++m_locks;
        return m_pixels.empty() ? nullptr : m_pixels.data();
    }
    void unlock() override { ++m_uploads; }

    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    void* texture() const { return m_texture; }
    int locks() const { return m_locks; }
    int uploads() const { return m_uploads; }

private:
    std::vector<uint8_t> m_pixels;
    void* m_texture = nullptr;
    bool m_premultiplied = false;
    int m_locks = 0;
    int m_uploads = 0;
};

class RecordingRenderHandler : public swf::RenderHandler {
public:
    RecordingRenderHandler();
    ~RecordingRenderHandler() override;

    static void install();
    static void uninstall();
    // The handler made by the last initialize, or null once it was deleted.
    static RecordingRenderHandler* current();

    swf::BitmapInfo* createBitmapInfo(const swf::BitmapInfo::Params& params) override;
    swf::BitmapInfo::Params createBitmapInfoParams(swf::TextureHandle texture) override;
    void beginDisplay(swf::Color background, float viewportX, float viewportY, float viewportWidth,
                      float viewportHeight, float x0, float x1, float y0, float y1) override;
    void endDisplay() override;
    void beginEffect() override;
    void endEffect(const swf::Effect& effect, const swf::Rect& bound) override;
    void setBlendMode(swf::BlendMode::id mode) override;
    void setTarget(swf::BitmapInfo* target) override;
    void clearFrameBuffer() override;
    void readFrameBuffer(int x, int y, int width, int height, uint8_t* out) override;
    void setBufferCapacity(swf::BufferMode mode, int capacity) override;
    void setContext(swf::PlayerContext* context) override;
    void setMatrix(const swf::Matrix& matrix) override;
    void setCxForm(const swf::CxForm& cxform) override;
    void pushTransform(const swf::Transform& transform, swf::Character* pusher) override;
    void popTransform() override;
    void setCamera(float fieldOfView, const swf::Size& size) override;
    void drawMeshStrip(const void* points, int count) override;
    void drawTriangleList(const void* points, const swf::EdgeAA* edges, int count, const uint16_t* indices,
                          int indexCount) override;
    void drawLineStrip(const void* points, int count) override;
    void draw(swf::RenderCache* cache, swf::Character* character) override;
    void fillStyleDisable(int fill) override;
    void fillStyleColor(int fill, const swf::Color& color) override;
    void fillStyleBitmap(int fill, swf::BitmapInfo* bitmap, const swf::Matrix& matrix,
                         swf::BitmapWrapMode wrapMode) override;
    void lineStyleDisable() override;
    void lineStyleColor(swf::Color color) override;
    void lineStyleWidth(float width) override;
    void drawBitmap(const swf::Matrix& matrix, swf::BitmapInfo* bitmap, const swf::Rect& coords, const swf::Rect& uv,
                    swf::Color color) override;
    void beginSubmitMask() override;
    void endSubmitMask() override;
    void disableMask() override;
    void rebuild() override;
    bool isVisible(const swf::Rect& bound) override;
    void open() override;
    swf::OrientationMode getOrientation() override { return orientation; }
    void setOrientation(swf::OrientationMode mode) override { orientation = mode; }
    void beginDisplayCallback() override;
    void endDisplayCallback() override;
    void flush() override;

    // "createBitmap 2 5x4 RGB", "bitmapParams", "beginDisplay 0,0,0,255 (0,0,1280,720) (-44.44,524.44,0,320)",
    // "endDisplay", "context" / "context null", "camera 55 480x320", "matrix 4,0", "cxform 1",
    // "bitmap 0 8x8 1", "triangles 4/6 (0,0)-(8,8)", "meshStrip 4", "lineStrip 2", "drawCache",
    // "fillDisable 0", "fillColor 0 255,0,0,255", "lineDisable", "lineColor 0,0,255,255",
    // "lineWidth 2", "drawBitmap 8x8 (0,8,0,8)", "target" / "target null", "clearFrameBuffer",
    // "readFrameBuffer 0,0 2x2", "bufferCapacity 0 64", "beginMask", "endMask", "disableMask",
    // "blend 3", "visible? (0,10,0,10)", "open", "rebuild", "beginCallback", "endCallback",
    // "flush", "beginEffect", "endEffect 1,6 (0,10,0,10)" (the filter kinds, then the
    // rectangle), "pushTransform", "popTransform".
    std::vector<std::string> calls;
    // What getOrientation answers.
    swf::OrientationMode orientation = swf::ORIENTATION_0;
    // What isVisible answers.
    bool visibleAnswer = true;
    std::vector<swf::Rect> visibilityQueries;
    // The vertices of the last triangle list, its indices and its anti-aliasing record
    // (no bytes and a clear flag when it had none).
    std::vector<float> lastPoints;
    std::vector<uint16_t> lastIndices;
    std::vector<uint8_t> lastEdgeAA;
    bool lastAxisAligned = false;
    // The points of every line strip and mesh strip, in order: (x, y) pairs.
    std::vector<std::vector<float>> lineStrips;
    std::vector<std::vector<float>> meshStrips;
    // Every drawBitmap call and the matrix set before each line strip.
    struct BitmapDraw {
        swf::Matrix matrix;
        swf::BitmapInfo* bitmap;
        swf::Rect coords;
        swf::Rect uv;
        swf::Color color;
    };
    std::vector<BitmapDraw> bitmapDraws;
    std::vector<swf::Matrix> lineStripMatrices;
    // The matrix of the last setMatrix.
    swf::Matrix matrix;

private:
    void record(const std::string& line) { calls.push_back(line); }
};

}  // namespace testsupport
