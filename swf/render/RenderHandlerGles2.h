#pragma once
// The OpenGL ES 2.0 render back end of the player, the only implementation of
// RenderHandler: every vertex is transformed on the CPU by the current matrix, given the
// current mask depth as z, coloured from the fill style and the colour transform, and
// queued in the batcher; only line strips are drawn at once. Masks are drawn into the depth
// buffer, each new mask 0.001 nearer than the one before within a frame, starting again on
// a cleared depth buffer before one would reach the near plane. The screen's colour buffer
// is never cleared here and the GL viewport is the engine's. A bitmap set as the target
// (BitmapData) is drawn through its own framebuffer, cleared at its beginDisplay, and the
// screen's framebuffer and state come back when the target is unset; when no framebuffer
// can be made for it, what is drawn meanwhile is dropped.

#include <cstdint>

#include "swf/core/Color.h"
#include "swf/core/CxForm.h"
#include "swf/core/Image.h"
#include "swf/core/InitializationParameters.h"
#include "swf/core/Matrix.h"
#include "swf/core/SmartPtr.h"
#include "swf/render/BufferedRenderer.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

class TextureBitmapInfo;

class render_handler_gles2 : public RenderHandler {
public:
    // A fill or line style: a solid colour, or a bitmap with its matrix.
    struct FillStyle {
        enum Kind { DISABLED = 0, COLOR = 1, BITMAP_CLAMP = 2, BITMAP_REPEAT = 3 };

        int m_kind = DISABLED;
        Color m_color = Color(255, 255, 255, 255);
        BitmapInfo* m_bitmap = nullptr;
        Matrix m_matrix;
        CxForm m_cxform;
        bool m_hasAdditiveColor = false;
        float m_width = 0;

        void reset();
        // Kind 2 for wrap mode 0, else 3; the colour is the clamped transform's multipliers
        // as bytes, its add terms become the additive colour.
        void set_bitmap(BitmapInfo* bitmap, const Matrix& matrix, BitmapWrapMode wrap, const CxForm& cxform);
        // Sets or clears the batcher's additive colour, writes the vertex colour and, for a
        // bitmap, the texture coordinates of the points.
        void apply(BufferedRenderer& batcher, const float* points, vector2df* texCoordsOut, int count,
                   Color& colourOut) const;
    };

    render_handler_gles2();
    ~render_handler_gles2() override;

    BitmapInfo* createBitmapInfo(const BitmapInfo::Params& params) override;
    BitmapInfo::Params createBitmapInfoParams(TextureHandle texture) override;
    void beginDisplay(Color background, float viewportX, float viewportY, float viewportWidth, float viewportHeight,
                      float x0, float x1, float y0, float y1) override;
    void endDisplay() override;
    void setBlendMode(BlendMode::id mode) override;
    // A render-target bitmap: drawing goes into its framebuffer until setTarget(null).
    void setTarget(BitmapInfo* target) override;
    void clearFrameBuffer() override;
    void readFrameBuffer(int x, int y, int width, int height, uint8_t* out) override;
    void setRenderMode(RenderMode mode) override;
    void setBufferCapacity(BufferMode mode, int capacity) override;
    void setContext(PlayerContext* context) override;
    void setMatrix(const Matrix& matrix) override;
    void setCxForm(const CxForm& cxform) override;
    void drawMeshStrip(const void* points, int count) override;
    void drawTriangleList(const void* points, const EdgeAA* edges, int count, const uint16_t* indices,
                          int indexCount) override;
    void drawLineStrip(const void* points, int count) override;
    void draw(RenderCache* cache, Character* owner) override;
    void fillStyleDisable(int fill) override;
    void fillStyleColor(int fill, const Color& color) override;
    void fillStyleBitmap(int fill, BitmapInfo* bitmap, const Matrix& matrix, BitmapWrapMode wrapMode) override;
    void lineStyleDisable() override;
    void lineStyleColor(Color color) override;
    void lineStyleWidth(float width) override;
    void drawBitmap(const Matrix& matrix, BitmapInfo* bitmap, const Rect& coords, const Rect& uv,
                    Color color) override;
    void drawVideoBitmap(const Matrix& matrix, BitmapInfo* y, BitmapInfo* cb, BitmapInfo* cr, const Rect& coords,
                         const Rect& uv, Color color) override;
    void beginSubmitMask() override;
    void endSubmitMask() override;
    void disableMask() override;
    void flush() override;
    // The programs and the white texture again, after the GL context was recreated.
    void rebuild() override;
    bool isVisible(const Rect& bound) override;
    void open() override;
    void reset() override;
    void setOrientation(OrientationMode orientation) override;
    OrientationMode getOrientation() override;
    void beginDisplayCallback() override;
    void endDisplayCallback() override;

    // The orthographic projection of the standard glOrtho, column-major.
    static void buildOrtho(float* out, float left, float right, float bottom, float top, float nearZ, float farZ);
    // out = a x b, column-major 4 x 4.
    static void mult(float* out, const float* a, const float* b);

    BufferedRenderer& getBatcher() { return m_batcher; }
    int getMaskLevel() const { return m_maskLevel; }
    float getMaskDepth() const { return m_maskDepth; }
    BitmapInfo* getWhiteBitmap() const;
    const FillStyle& getFillStyle(int fill) const { return m_fillStyles[fill == 1 ? 1 : 0]; }
    const FillStyle& getLineStyle() const { return m_lineStyle; }

private:
    // What drawing into a target changes, kept for the screen.
    struct ScreenState {
        int framebuffer = 0;
        int viewport[4] = {0, 0, 0, 0};
        bool scissorTest = false;
        int scissorBox[4] = {0, 0, 0, 0};
        bool depthTest = false;
        bool depthWrite = false;
        int depthFunc = 0;
        bool colourWrite[4] = {true, true, true, true};
        float clearColour[4] = {0, 0, 0, 0};
        float projection[16] = {};
        float viewportWidth = 0;
        float viewportHeight = 0;
        int maskLevel = 0;
        float maskDepth = 1.0f;
        int blendMode = 0;
    };
    void saveScreen();
    void restoreScreen();

    void draw_mesh_primitive(int primitive, const void* points, const EdgeAA* edges, int count,
                             const uint16_t* indices, int indexCount);
    // Room for count vertices in the scratch arrays.
    void reserveScratch(int count);
    // Points through the current matrix into the scratch positions, z the mask depth.
    void transformPoints(const float* points, int count);
    // Flushes when the bitmap is not the one queued, then makes it the one queued.
    void useBitmap(BitmapInfo* bitmap);

    OrientationMode m_orientation = ORIENTATION_0;
    BufferedRenderer m_batcher;
    PlayerContext* m_context = nullptr;
    float m_viewportWidth = 0;
    float m_viewportHeight = 0;
    int m_scratchCapacity = 0;
    vector3df* m_scratchPositions = nullptr;
    vector2df* m_scratchTexCoords = nullptr;
    uint32_t* m_scratchColours = nullptr;
    Matrix m_matrix;
    CxForm m_cxform;
    int m_maskLevel = 0;
    float m_maskDepth = 1.0f;
    ImageRGBA m_whiteImage;
    smart_ptr<TextureBitmapInfo> m_whiteBitmap;
    FillStyle m_fillStyles[2];
    FillStyle m_lineStyle;
    ScreenState m_screen;
    // A bitmap is the target (drawn into, or dropping what is drawn when it can't be).
    bool m_hasTarget = false;
    bool m_reportedNoTarget = false;
};

// The library's back end: a new GLES2 handler (the parameters are not read).
RenderHandler* createRenderHandler(const InitializationParameters& params);

}  // namespace swf
