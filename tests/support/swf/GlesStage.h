#pragma once
// The player library started on the real GLES2 back end: the engine's GL view (Mesa,
// surfaceless) sized 200 x 200 as for armatures on stage, the engine services installed,
// CTextureManager as the host, and helpers that open a frame over the whole view and read
// its pixels back. ready() is false when no GL context can be made.

#include <cstdint>
#include <vector>

#include "swf/core/Color.h"
#include "swf/core/LibraryServices.h"
#include "swf/render/RenderHandlerGles2.h"

namespace engine {
class GLView;
}

namespace testsupport {

class GlesStage {
public:
    static constexpr int kSize = 200;

    // `factory` replaces the engine services' factory when given (a handler that counts);
    // a glyph atlas of that size is made when it is positive (none by default).
    explicit GlesStage(swf::RenderHandler* (*factory)(const swf::InitializationParameters&) = nullptr,
                       int glyphAtlasSize = 0);
    ~GlesStage();
    GlesStage(const GlesStage&) = delete;
    GlesStage& operator=(const GlesStage&) = delete;

    bool ready() const { return m_handler != nullptr; }
    swf::render_handler_gles2* handler() const { return m_handler; }
    swf::BufferedRenderer& batcher() const { return m_handler->getBatcher(); }

    // Clears the colour buffer and opens a frame whose movie space is the view's pixels
    // (x and y from the top-left), in blend mode 0.
    void beginFrame(const swf::Color& background = swf::Color(0, 0, 0, 255));
    void endFrame();

    // The last frame's pixel (r, g, b, a), x from the left and y from the top.
    std::vector<int> pixel(int x, int y) const;
    std::vector<uint8_t> pixels() const;

    engine::GLView* view = nullptr;

private:
    swf::render_handler_gles2* m_handler = nullptr;
    swf::LibraryServices m_savedServices;
};

}  // namespace testsupport
