// The GLES2 back end drawing 2,000 bitmap quads a frame through drawBitmap (one texture,
// then two alternating), next to a plain GLES2 loop that draws the same vertex arrays with
// the same shaders, one glDrawArrays per batch the back end would make. Both run in the
// engine's GL view (Mesa, surfaceless) and end each frame with glFinish.

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/support/Ratio.h"
#include "platform/engine/GLStateCache.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"
#include "swf/core/Image.h"
#include "swf/core/Library.h"
#include "swf/host/CTextureManager.h"
#include "swf/host/EngineServices.h"
#include "swf/host/TextureBitmapInfo.h"
#include "swf/render/GLES2Shaders.h"
#include "swf/render/RenderHandlerGles2.h"
#include "swf/runtime/BitmapInfoFactory.h"

namespace {

constexpr int kQuads = 2000;
constexpr int kView = 256;
constexpr int kSide = 8;
// The back end flushes a batch of indexed quads once the next one would not fit in its
// 1,024 vertices.
constexpr int kQuadsPerBatch = (swf::BufferedRenderer::kInitialCapacity - 1) / 6;

struct Scene {
    // The order matters: the context is made current before any GL work, and the handler is
    // fetched after swf::initialize. Without a usable view the constructor returns early and
    // handler stays null, which run() checks.
    Scene() {
        view = engine::GLView::sharedView();
        if (!view->isReady()) return;
        view->setFrameSize(kView, kView);
        view->makeCurrent();
        swf::installEngineServices();
        swf::InitializationParameters params;
        params.m_hostInterface = CTextureManager::sharedManager();
        swf::initialize(params);
        // The cast is unchecked, so the installed handler has to be the GLES2 one.
        handler = static_cast<swf::render_handler_gles2*>(swf::getRenderHandler());
        bitmaps[0] = makeBitmap(255, 80, 80);
        bitmaps[1] = makeBitmap(80, 80, 255);
        std::mt19937 random(7);
        // Positions run from 0 to 248, so an 8-unit quad stays inside the 256-unit view. The fixed
        // seed repeats the same layout on each run.
        std::uniform_real_distribution<float> where(0, kView - kSide);
        for (int i = 0; i < kQuads; ++i) {
            swf::Matrix m;
            m.m02 = where(random);
            m.m12 = where(random);
            matrices.push_back(m);
        }
        // Upload the textures before anything is timed.
        frame(true);
        // Runs after a full frame because it copies the projection from the batcher and takes the
        // texture names from the bitmaps the back end has just drawn.
        buildReference();
    }

    swf::smart_ptr<swf::BitmapInfo> makeBitmap(uint8_t r, uint8_t g, uint8_t b) {
        swf::ImageRGBA image(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) image.set_pixel(x, y, r, g, b, 255);
        return swf::render::createBitmapInfoRGBA(&image, "bench");
    }

    // One frame of the back end.
    void frame(bool alternate) {
        handler->setBlendMode(swf::BlendMode::NORMAL);
        handler->beginDisplay(swf::Color(0, 0, 0, 255), 0, 0, kView, kView, 0, kView, 0, kView);
        const swf::Rect coords(0, kSide, 0, kSide);
        const swf::Rect uv(0, 1, 0, 1);
        for (int i = 0; i < kQuads; ++i) {
            // Alternating changes the texture with each quad, so no two neighbouring quads can
            // share a batch.
            swf::BitmapInfo* bitmap = bitmaps[alternate ? i % 2 : 0].get_ptr();
            handler->drawBitmap(matrices[size_t(i)], bitmap, coords, uv, swf::Color(255, 255, 255, 255));
        }
        handler->endDisplay();
        // Waits until GL has finished, so the time covers the drawing and not just the queuing of
        // commands.
        glFinish();
    }

    // The same vertices, as the batcher expands them, and a program of the same shaders.
    void buildReference() {
        // Only the translation of each matrix is used, which is enough because the constructor
        // sets nothing else. A translation of (10, 20) gives corners (10, 20), (18, 20), (10, 28)
        // and (18, 28).
        for (const swf::Matrix& m : matrices) {
            const float x0 = m.m02, y0 = m.m12, x1 = m.m02 + kSide, y1 = m.m12 + kSide;
            const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}};
            // Two triangles that share the edge between corners 1 and 2. Six vertices a quad make
            // 12,000 in all, with three position floats, two texture coordinates and one packed
            // colour each.
            for (int index : {0, 1, 2, 1, 2, 3}) {
                positions.insert(positions.end(), {corners[index][0], corners[index][1], 1.0f});
                texCoords.insert(texCoords.end(), {corners[index][2], corners[index][3]});
                // All four bytes are 255, so the byte order of the packed colour does not matter.
                colours.push_back(0xFFFFFFFFu);
            }
        }
        const GLuint vertex = swf::loadShader(GL_VERTEX_SHADER, swf::kVertexShaderSource);
        const GLuint fragment = swf::loadShader(GL_FRAGMENT_SHADER, swf::kPlainFragmentSource);
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        // Attribute locations exist only once the program is linked.
        position = glGetAttribLocation(program, "Position");
        texCoord = glGetAttribLocation(program, "TexCoord0");
        colour = glGetAttribLocation(program, "Color0");
        std::copy(handler->getBatcher().m_worldViewProjection, handler->getBatcher().m_worldViewProjection + 16,
                  projection);
        for (int i = 0; i < 2; ++i)
            textures[i] = static_cast<swf::TextureBitmapInfo*>(bitmaps[i].get_ptr())->getTexture()->getName();
    }

    // One frame of the plain loop: a draw per batch of one texture.
    void referenceFrame(bool alternate) {
        // The whole state is set again in each frame, since frames of the back end may have run in
        // between and left their own program and blending.
        glUseProgram(program);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUniformMatrix4fv(glGetUniformLocation(program, "WorldViewProjectionMatrix"), 1, GL_FALSE, projection);
        const GLfloat zero[4] = {0, 0, 0, 0};
        glUniform4fv(glGetUniformLocation(program, "DiffuseColor"), 1, zero);
        glUniform4fv(glGetUniformLocation(program, "AdditiveColor"), 1, zero);
        glUniform1i(glGetUniformLocation(program, "TextureSampler"), 0);
        glEnableVertexAttribArray(GLuint(position));
        glEnableVertexAttribArray(GLuint(texCoord));
        glEnableVertexAttribArray(GLuint(colour));
        // Alternating textures force one draw per quad, 2,000 in all. With one texture and a
        // capacity of 1,024 vertices a batch holds 1023 / 6 = 170 quads, which makes 12 draws, the
        // last of 130 quads.
        const int perBatch = alternate ? 1 : kQuadsPerBatch;
        for (int first = 0; first < kQuads; first += perBatch) {
            const int count = std::min(perBatch, kQuads - first);
            // When alternating, the step is 1, so first is the quad's index and picks the same
            // texture as i % 2 does in frame().
            glBindTexture(GL_TEXTURE_2D, textures[alternate ? first % 2 : 0]);
            // Index of the batch's first vertex. For first = 170 it is 1020, so positions start at
            // float 3060 and texture coordinates at 2040.
            const size_t vertex = size_t(first) * 6;
            // These pointers refer to client memory that GL reads during glDrawArrays, so the
            // vectors must keep their storage until then.
            glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 0, &positions[vertex * 3]);
            glVertexAttribPointer(GLuint(texCoord), 2, GL_FLOAT, GL_FALSE, 0, &texCoords[vertex * 2]);
            // Normalised, so a byte of 255 reaches the shader as 1.0.
            glVertexAttribPointer(GLuint(colour), 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, &colours[vertex]);
            glDrawArrays(GL_TRIANGLES, 0, count * 6);
        }
        glFinish();
        // The back end's state cache must not trust what this loop changed.
        engine::gl::invalidateStateCache();
    }

    engine::GLView* view = nullptr;
    swf::render_handler_gles2* handler = nullptr;
    // Keeps the bitmaps alive; the names in textures are borrowed from them and not deleted here.
    swf::smart_ptr<swf::BitmapInfo> bitmaps[2];
    std::vector<swf::Matrix> matrices;
    std::vector<float> positions;
    std::vector<float> texCoords;
    std::vector<uint32_t> colours;
    GLuint program = 0;
    GLint position = -1, texCoord = -1, colour = -1;
    GLuint textures[2] = {0, 0};
    float projection[16] = {};
};

// Created on first use and kept until the process ends, so all four benchmarks share one context
// and one set of quads.
Scene& scene() {
    static Scene* s = new Scene;
    return *s;
}

void run(benchmark::State& state, bool ours, bool alternate) {
    Scene& s = scene();
    // A null handler means there was no GL context; the benchmark is then reported as skipped and
    // shows up as "(not run)" in the ratios.
    if (!s.handler) {
        state.SkipWithError("no GLES2 context");
        return;
    }
    for (auto _ : state) {
        if (ours)
            s.frame(alternate);
        else
            s.referenceFrame(alternate);
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

// One function per combination instead of benchmark arguments, because times are recorded by
// function name alone and variants of one function would overwrite each other.
void BM_DrawBitmapOneTexture(benchmark::State& state) { run(state, true, false); }
void BM_PlainGles2OneTexture(benchmark::State& state) { run(state, false, false); }
void BM_DrawBitmapTwoTextures(benchmark::State& state) { run(state, true, true); }
void BM_PlainGles2TwoTextures(benchmark::State& state) { run(state, false, true); }
BENCHMARK(BM_DrawBitmapOneTexture)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGles2OneTexture)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBitmapTwoTextures)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGles2TwoTextures)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

GC_BENCHMARK_MAIN({{"BM_DrawBitmapOneTexture", "BM_PlainGles2OneTexture"},
                   {"BM_DrawBitmapTwoTextures", "BM_PlainGles2TwoTextures"}})
