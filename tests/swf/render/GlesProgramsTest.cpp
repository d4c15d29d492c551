// The GLES2 back end's programs and blend modes on real GL (Mesa, llvmpipe): which
// programs build, what each blend mode makes of half-transparent red over grey (also after
// the engine drew with another blend pair in between), and how alpha-only and RGBA bitmaps
// reach the shader.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/GLStateCache.h"
#include "platform/engine/Log.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "tests/support/swf/GlesStage.h"
#include "tests/swf/render/GlesTestDrawing.h"

using namespace swf;
using glestest::fillRect;

namespace {

class GlesProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!stage.ready()) GTEST_FAIL() << "no GLES2 context";
    }
    testsupport::GlesStage stage;
};

// What the blend state makes of source (1, 0, 0, a) over an opaque grey g, per channel.
struct Expected {
    float r, g, b;
};

Expected blendOverGrey(int mode, float a, float g) {
    const float src[3] = {1, 0, 0};
    float out[3];
    for (int c = 0; c < 3; ++c) {
        const float s = src[c];
        const float p = s * a;  // premultiplied by the shader of modes 3, 4 and 13
        switch (mode) {
        case 3: out[c] = p * g + g * (1 - a); break;
        case 4: out[c] = p + g * (1 - p); break;
        case 13: out[c] = p * g + g; break;
        default: out[c] = s * a + g * (1 - a); break;
        }
        out[c] = std::fmin(1.0f, out[c]);
    }
    return {out[0] * 255, out[1] * 255, out[2] * 255};
}

}  // namespace

TEST_F(GlesProgramsTest, SixProgramsBuildAndTheOtherModesHaveNone) {
    const BufferedRenderer& batcher = stage.batcher();
    for (int mode = 0; mode < BufferedRenderer::kModeCount; ++mode) {
        const BufferedRenderer::Program& record = batcher.m_programs[mode];
        const bool built = mode == 0 || mode == 3 || mode == 4 || mode == 13 || mode == 15 || mode == 16;
        EXPECT_EQ(built, record.m_program != -1) << "mode " << mode;
        if (!built) continue;
        EXPECT_TRUE(glIsProgram(static_cast<GLuint>(record.m_program))) << mode;
        EXPECT_GE(record.m_position, 0) << mode;
        EXPECT_GE(record.m_color0, 0) << mode;
        EXPECT_GE(record.m_texCoord0, 0) << mode;
        EXPECT_GE(record.m_worldViewProjection, 0) << mode;
        // Only the video program samples the two chroma planes.
        EXPECT_EQ(mode == 16, record.m_textureSamplerCb != -1) << mode;
        EXPECT_EQ(mode == 16, record.m_textureSamplerCr != -1) << mode;
    }
}

TEST_F(GlesProgramsTest, HalfAlphaRedOverGreyFollowsEachModesFactorsAlsoAfterTheEngineBlendedOtherwise) {
    const float grey = 128 / 255.0f;
    const float alpha = 128 / 255.0f;
    for (int mode : {0, 3, 4, 13}) {
        const Expected want = blendOverGrey(mode, alpha, grey);
        // Twice: the second frame follows a pair the engine set for its own drawing, with
        // the handler still in the same mode from the frame before.
        for (int frame = 0; frame < 2; ++frame) {
            if (frame == 1) engine::gl::blendFunc(GL_ZERO, GL_ONE);
            stage.beginFrame(Color(128, 128, 128, 255));
            stage.handler()->setBlendMode(mode);
            fillRect(stage.handler(), 0, 0, 200, 200, Color(255, 0, 0, 128));
            stage.endFrame();
            const std::vector<int> got = stage.pixel(100, 100);
            EXPECT_NEAR(got[0], want.r, 2) << "mode " << mode << " frame " << frame;
            EXPECT_NEAR(got[1], want.g, 2) << "mode " << mode << " frame " << frame;
            EXPECT_NEAR(got[2], want.b, 2) << "mode " << mode << " frame " << frame;
        }
    }
}

TEST_F(GlesProgramsTest, AModeTheBackEndDoesNotTellApartDrawsAsNormalAndReadsBackAsZero) {
    stage.beginFrame(Color(128, 128, 128, 255));
    stage.handler()->setBlendMode(5);
    fillRect(stage.handler(), 0, 0, 200, 200, Color(255, 0, 0, 128));
    stage.endFrame();
    EXPECT_EQ(stage.batcher().m_requestedBlendMode, 0);
    EXPECT_EQ(stage.batcher().m_appliedBlendMode, 0);
    const Expected want = blendOverGrey(0, 128 / 255.0f, 128 / 255.0f);
    const std::vector<int> got = stage.pixel(50, 50);
    EXPECT_NEAR(got[0], want.r, 2);
    EXPECT_NEAR(got[1], want.g, 2);
}

TEST_F(GlesProgramsTest, AlphaBitmapsTakeTheVertexColourAndRgbaBitmapsComeThroughUnchanged) {
    // Mode 15 draws without blending: the framebuffer holds exactly what the shader made.
    uint8_t alpha[4] = {0, 85, 170, 255};
    smart_ptr<BitmapInfo> glyph = render::createBitmapInfoAlpha(2, 2, alpha, "glyph");
    smart_ptr<BitmapInfo> picture =
        glestest::rgbaBitmap(2, 2, {10, 200, 30, 255, 40, 50, 60, 128, 255, 0, 128, 0, 90, 91, 92, 93});
    stage.beginFrame();
    stage.handler()->setBlendMode(15);
    const Rect all(0, 1, 0, 1);
    stage.handler()->drawBitmap(Matrix::identity, glyph.get_ptr(), glestest::rect(0, 20, 0, 20), all,
                                Color(255, 0, 0, 255));
    stage.handler()->drawBitmap(Matrix::identity, picture.get_ptr(), glestest::rect(100, 120, 0, 20), all,
                                Color(255, 255, 255, 255));
    stage.endFrame();

    const int corners[4][2] = {{2, 2}, {17, 2}, {2, 17}, {17, 17}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stage.pixel(corners[i][0], corners[i][1]), (std::vector<int>{255, 0, 0, alpha[i]})) << i;
    }
    const std::vector<std::vector<int>> texels = {
        {10, 200, 30, 255}, {40, 50, 60, 128}, {255, 0, 128, 0}, {90, 91, 92, 93}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stage.pixel(100 + corners[i][0], corners[i][1]), texels[size_t(i)]) << i;
    }
}

TEST_F(GlesProgramsTest, AModeWithoutItsProgramDropsItsDrawingAndSaysSoOncePerBuild) {
    std::vector<std::string> lines;
    const int id = engine::addLogListener([&](const std::string& line) {
        if (line.find("has no shader program") != std::string::npos) lines.push_back(line);
    });
    BufferedRenderer& batcher = stage.batcher();
    const BufferedRenderer::Program multiply = batcher.m_programs[3];
    batcher.m_programs[3] = BufferedRenderer::Program();  // as if it had not linked
    for (int frame = 0; frame < 2; ++frame) {
        stage.beginFrame(Color(128, 128, 128, 255));
        stage.handler()->setBlendMode(3);
        fillRect(stage.handler(), 0, 0, 200, 200, Color(255, 0, 0, 255));
        stage.endFrame();
        EXPECT_EQ(batcher.m_vertexCount, 0);
        EXPECT_EQ(stage.pixel(100, 100), (std::vector<int>{128, 128, 128, 255})) << frame;
    }
    EXPECT_EQ(lines.size(), 1u);
    // A rebuild makes the program again.
    stage.handler()->rebuild();
    EXPECT_NE(batcher.m_programs[3].m_program, -1);
    stage.beginFrame(Color(128, 128, 128, 255));
    stage.handler()->setBlendMode(3);
    fillRect(stage.handler(), 0, 0, 200, 200, Color(255, 0, 0, 255));
    stage.endFrame();
    EXPECT_NEAR(stage.pixel(100, 100)[0], 128, 2);
    EXPECT_NEAR(stage.pixel(100, 100)[1], 0, 2);
    engine::removeLogListener(id);
    (void)multiply;
}
