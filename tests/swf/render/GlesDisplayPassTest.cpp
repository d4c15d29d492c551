// The GLES2 back end's frame set-up and masks on real GL: where the movie's corners land
// in either orientation, the mask depths of one frame, a mask smaller than what it masks,
// nested masks, which are not intersected, and more masks in a frame than depths.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/swf/GlesStage.h"
#include "tests/swf/render/GlesTestDrawing.h"

using namespace swf;
using glestest::fillRect;

namespace {

class GlesDisplayPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!stage.ready()) GTEST_FAIL() << "no GLES2 context";
    }
    void TearDown() override {
        if (stage.ready()) stage.handler()->setOrientation(ORIENTATION_0);
    }
    // A display point through the frame's projection, in clip space.
    std::vector<float> clip(float x, float y) const {
        const float* m = stage.batcher().m_worldViewProjection;
        const float in[4] = {x, y, 1, 1};
        std::vector<float> out(4, 0);
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) out[size_t(row)] += m[k * 4 + row] * in[k];
        return out;
    }
    testsupport::GlesStage stage;
    const std::vector<int> black{0, 0, 0, 255};
    const std::vector<int> red{255, 0, 0, 255};
    const std::vector<int> green{0, 255, 0, 255};
    const std::vector<int> blue{0, 0, 255, 255};
};

}  // namespace

TEST_F(GlesDisplayPassTest, TheMoviesTopCornersLandByOrientation) {
    struct Row {
        OrientationMode orientation;
        float topLeft[2];
        float topRight[2];
        // Where a square at the movie's top-left corner shows (x, y from the top-left).
        int shown[2];
    };
    const Row rows[] = {
        {ORIENTATION_0, {-1, 1}, {1, 1}, {5, 5}},
        {ORIENTATION_90, {1, 1}, {1, -1}, {194, 5}},
    };
    for (const Row& row : rows) {
        stage.handler()->setOrientation(row.orientation);
        stage.beginFrame();
        std::vector<float> a = clip(0, 0);
        std::vector<float> b = clip(200, 0);
        EXPECT_NEAR(a[0], row.topLeft[0], 1e-6) << row.orientation;
        EXPECT_NEAR(a[1], row.topLeft[1], 1e-6) << row.orientation;
        EXPECT_NEAR(b[0], row.topRight[0], 1e-6) << row.orientation;
        EXPECT_NEAR(b[1], row.topRight[1], 1e-6) << row.orientation;
        // z passes unchanged: the mask depth 1.0 lies on the far plane.
        EXPECT_NEAR(a[2], 1, 1e-6);
        fillRect(stage.handler(), 0, 0, 10, 10, Color(255, 0, 0, 255));
        stage.endFrame();
        EXPECT_EQ(stage.pixel(row.shown[0], row.shown[1]), red) << row.orientation;
        EXPECT_EQ(stage.pixel(100, 100), black) << row.orientation;
    }
}

TEST_F(GlesDisplayPassTest, MasksOfOneFrameStepTowardsTheViewerAndTheDepthOnlyFallsWithinTheFrame) {
    RenderHandler* handler = stage.handler();
    stage.beginFrame();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FLOAT_EQ(stage.handler()->getMaskDepth(), 1.0f);
    handler->beginSubmitMask();
    EXPECT_EQ(stage.handler()->getMaskLevel(), 1);
    EXPECT_FLOAT_EQ(stage.handler()->getMaskDepth(), 0.999f);
    EXPECT_EQ(stage.batcher().m_requestedBlendMode, BlendMode::MASK);
    handler->endSubmitMask();
    EXPECT_EQ(stage.batcher().m_requestedBlendMode, BlendMode::NORMAL);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    handler->beginSubmitMask();
    EXPECT_EQ(stage.handler()->getMaskLevel(), 2);
    EXPECT_FLOAT_EQ(stage.handler()->getMaskDepth(), 0.998f);
    handler->endSubmitMask();
    handler->disableMask();
    handler->disableMask();
    EXPECT_EQ(stage.handler()->getMaskLevel(), 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FLOAT_EQ(stage.handler()->getMaskDepth(), 0.998f);
    stage.endFrame();
    stage.beginFrame();
    EXPECT_FLOAT_EQ(stage.handler()->getMaskDepth(), 1.0f);
    stage.endFrame();
}

TEST_F(GlesDisplayPassTest, MaskedContentShowsOnlyWhereTheMaskWasDrawn) {
    RenderHandler* handler = stage.handler();
    stage.beginFrame();
    handler->beginSubmitMask();
    fillRect(handler, 50, 50, 100, 100, Color(0, 0, 255, 255));
    handler->endSubmitMask();
    fillRect(handler, 0, 0, 200, 200, Color(255, 0, 0, 255));
    handler->disableMask();
    stage.endFrame();
    EXPECT_EQ(stage.pixel(75, 75), red);
    EXPECT_EQ(stage.pixel(51, 51), red);
    EXPECT_EQ(stage.pixel(25, 75), black);
    EXPECT_EQ(stage.pixel(75, 150), black);
    EXPECT_EQ(stage.pixel(150, 150), black);
}

TEST_F(GlesDisplayPassTest, ANestedMaskIsNotIntersectedAndItsEndUnmasksTheRestOfTheOuterContent) {
    RenderHandler* handler = stage.handler();
    stage.beginFrame();
    // Outer mask: the left half.
    handler->beginSubmitMask();
    fillRect(handler, 0, 0, 100, 200, Color(255, 255, 255, 255));
    handler->endSubmitMask();
    fillRect(handler, 0, 0, 200, 200, Color(0, 0, 255, 255));
    // Inner mask: a band on the right, outside the outer mask.
    handler->beginSubmitMask();
    fillRect(handler, 150, 0, 200, 200, Color(255, 255, 255, 255));
    handler->endSubmitMask();
    fillRect(handler, 0, 0, 200, 200, Color(0, 255, 0, 255));
    handler->disableMask();
    // The rest of the outer content, drawn in the right half.
    fillRect(handler, 110, 0, 130, 200, Color(255, 0, 0, 255));
    handler->disableMask();
    stage.endFrame();
    EXPECT_EQ(stage.pixel(50, 100), blue);
    EXPECT_EQ(stage.pixel(175, 100), green);
    EXPECT_EQ(stage.pixel(120, 100), red);
    EXPECT_EQ(stage.pixel(140, 100), black);
}

TEST_F(GlesDisplayPassTest, AnyNumberOfMasksDrawsAndWhatFollowsThemShows) {
    RenderHandler* handler = stage.handler();
    stage.beginFrame();
    // Each mask a 4 x 4 cell of its own (50 to a row), the content under it green.
    constexpr int kMasks = 2100;
    float lowest = 1.0f;
    for (int i = 0; i < kMasks; ++i) {
        const float x = static_cast<float>(i % 50 * 4);
        const float y = static_cast<float>(i / 50 * 4);
        handler->beginSubmitMask();
        lowest = std::min(lowest, stage.handler()->getMaskDepth());
        fillRect(handler, x, y, x + 4, y + 4, Color(255, 255, 255, 255));
        handler->endSubmitMask();
        fillRect(handler, 0, 0, 200, 200, Color(0, 255, 0, 255));
        handler->disableMask();
    }
    EXPECT_GT(lowest, -1.0f);
    // One more mask still clips: its content shows inside it only, not in the cell of an
    // earlier mask that had the same depth.
    handler->beginSubmitMask();
    fillRect(handler, 0, 172, 10, 182, Color(255, 255, 255, 255));
    handler->endSubmitMask();
    fillRect(handler, 0, 0, 200, 200, Color(0, 0, 255, 255));
    handler->disableMask();
    fillRect(handler, 0, 190, 200, 200, Color(255, 0, 0, 255));
    stage.endFrame();

    const std::vector<uint8_t> rgba = stage.pixels();
    const auto at = [&rgba](int x, int y) {
        const uint8_t* p = &rgba[(size_t(y) * testsupport::GlesStage::kSize + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    int greenCells = 0;
    for (int i = 0; i < kMasks; ++i)
        if (at(i % 50 * 4 + 2, i / 50 * 4 + 2) == green) ++greenCells;
    EXPECT_EQ(kMasks, greenCells);
    int bluePixels = 0;
    for (int y = 0; y < 190; ++y)
        for (int x = 0; x < testsupport::GlesStage::kSize; ++x)
            if (at(x, y) == blue) ++bluePixels;
    EXPECT_EQ(100, bluePixels);
    EXPECT_EQ(at(5, 177), blue);
    EXPECT_EQ(at(100, 195), red);
}

TEST_F(GlesDisplayPassTest, VisibilityIsMeasuredFromZeroAndTouchingTheRightEdgeIsVisible) {
    stage.beginFrame();
    RenderHandler* handler = stage.handler();
    EXPECT_TRUE(handler->isVisible(Rect(200, 210, 0, 10)));
    EXPECT_FALSE(handler->isVisible(Rect(200.5f, 210, 0, 10)));
    EXPECT_FALSE(handler->isVisible(Rect(-20, -1, 0, 10)));
    EXPECT_FALSE(handler->isVisible(Rect(0, 10, 201, 210)));
    EXPECT_TRUE(handler->isVisible(Rect(-5, 0, -5, 0)));
    stage.endFrame();
}
