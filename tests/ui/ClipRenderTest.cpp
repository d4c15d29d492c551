// MaskLayer and ContainerLayer drawn on real GLES2 (Mesa, surfaceless) and read back with
// glReadPixels: what lies outside the clip rectangle stays the clear colour.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "platform/engine/Sprite.h"
#include "tests/ui/WidgetStage.h"
#include "ui/widgets/ContainerLayer.h"
#include "ui/widgets/MaskLayer.h"

using namespace engine;

namespace {

enum Colour { kBlack, kRed };

class ClipRenderTest : public ::testing::Test {
protected:
    void SetUp() override { stage.setUp(); }
    void TearDown() override { stage.tearDown(); }

    static LayerColor* red() { return LayerColor::create(Color4B(255, 0, 0, 255)); }

    // Draws a frame; the colour at scene point (x, y).
    void draw() {
        while (glGetError() != GL_NO_ERROR) {
        }
        stage.tick();
        glError = glGetError();
        scissorOnAfterFrame = stage.view->isScissorEnabled();
        pixels = stage.view->readPixels();
    }
    Colour at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(testsupport::WidgetStage::kHeight - 1 - y) *
                                        testsupport::WidgetStage::kWidth + x) * 4];
        if (p[0] == 255 && p[1] == 0 && p[2] == 0) return kRed;
        EXPECT_EQ(p[0] + p[1] + p[2], 0) << "at " << x << ", " << y;
        return kBlack;
    }
    // Red exactly inside [x0, x1) x [y0, y1), sampled on a grid.
    void expectRedOnlyIn(int x0, int y0, int x1, int y1) {
        for (int y = 5; y < testsupport::WidgetStage::kHeight; y += 10)
            for (int x = 5; x < testsupport::WidgetStage::kWidth; x += 10) {
                bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                ASSERT_EQ(at(x, y), inside ? kRed : kBlack) << "at " << x << ", " << y;
            }
    }

    testsupport::WidgetStage stage;
    std::vector<uint8_t> pixels;
    GLenum glError = GL_NO_ERROR;
    bool scissorOnAfterFrame = true;
};

TEST_F(ClipRenderTest, AMaskShowsAFullScreenChildOnlyInsideItsRectangle) {
    MaskLayer* mask = MaskLayer::create(Size(100, 100));
    mask->setPosition(Point(50, 50));
    mask->addChild(red());
    stage.scene->addChild(mask);
    draw();
    expectRedOnlyIn(50, 50, 150, 150);
    EXPECT_EQ(glError, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(scissorOnAfterFrame);

    // Without a size it clips everything away; without clipping it draws everything.
    mask->setContentSize(Size());
    draw();
    expectRedOnlyIn(0, 0, 0, 0);
    // A size beyond what GL takes clips nothing away (and reaches GL in range). The
    // anchor goes to the origin, so that the huge size does not move the layer.
    mask->setAnchorPoint(Point(0, 0));
    mask->setContentSize(Size(1e20f, 1e20f));
    draw();
    expectRedOnlyIn(50, 50, 480, 320);
    EXPECT_EQ(glError, static_cast<GLenum>(GL_NO_ERROR));
    mask->setContentSize(Size(100, 100));
    mask->setNeedClip(false);
    draw();
    expectRedOnlyIn(50, 50, 480, 320);  // the child's own extent
    EXPECT_FALSE(scissorOnAfterFrame);
}

TEST_F(ClipRenderTest, NestedClipsIntersectAndDisjointOnesDrawNothing) {
    MaskLayer* outer = MaskLayer::create(Size(100, 100));
    outer->setPosition(Point(100, 100));
    MaskLayer* inner = MaskLayer::create(Size(100, 100));
    inner->setPosition(Point(50, 50));  // world (150, 150): overlaps the outer's top right quarter
    inner->addChild(red());
    outer->addChild(inner);
    stage.scene->addChild(outer);
    draw();
    expectRedOnlyIn(150, 150, 200, 200);

    inner->setPosition(Point(200, 150));  // world (300, 250): no overlap
    draw();
    expectRedOnlyIn(0, 0, 0, 0);
    EXPECT_EQ(glError, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(scissorOnAfterFrame);
}

TEST_F(ClipRenderTest, ContainerLayersClipToTheirViewInsideOtherClips) {
    ContainerLayer* layer = ContainerLayer::create(Size(200, 100));
    layer->setPosition(Point(20, 40));
    LayerColor* content = LayerColor::create(Color4B(255, 0, 0, 255), 1000, 1000);
    layer->addContainer(content, false, true, 0, false, 1.5f, 0.5f, 1, 1);
    content->setPosition(Point(-300, -300));
    MaskLayer* mask = MaskLayer::create(Size(100, 300));
    mask->addChild(layer);
    stage.scene->addChild(mask);
    draw();
    expectRedOnlyIn(20, 40, 100, 140);
    EXPECT_EQ(glError, static_cast<GLenum>(GL_NO_ERROR));
}

// A mirrored layer's rectangle has a negative width or height: the scissor gets it turned
// the right way (GL refuses negative sizes and would keep clipping to the last box).
TEST_F(ClipRenderTest, MirroredLayersClipToTheAreaTheyCover) {
    struct Case {
        bool container;
        float scaleX, scaleY;
    };
    for (Case c : {Case{false, -1, 1}, Case{false, 1, -1}, Case{true, -1, -1}}) {
        SCOPED_TRACE(c.container ? "ContainerLayer" : "MaskLayer");
        stage.scene->removeAllChildren();
        Layer* layer;
        if (c.container) {
            auto* containers = ContainerLayer::create(Size(100, 100));
            containers->addContainer(LayerColor::create(Color4B(255, 0, 0, 255), 100, 100), false, true, 0, false,
                                     1.5f, 0.5f, 1, 1);
            layer = containers;
        } else {
            layer = MaskLayer::create(Size(100, 100));
            layer->addChild(red());
        }
        // A layer turns about its centre: mirrored, it covers what it covered before.
        layer->setPosition(Point(200, 100));
        layer->setScaleX(c.scaleX);
        layer->setScaleY(c.scaleY);
        // An outer clip that must not be replaced by a stale box.
        MaskLayer* outer = MaskLayer::create(Size(480, 320));
        outer->addChild(layer);
        stage.scene->addChild(outer);
        draw();
        EXPECT_EQ(glError, static_cast<GLenum>(GL_NO_ERROR));
        if (c.container) {
            expectRedOnlyIn(200, 100, 300, 200);
        } else {
            EXPECT_EQ(at(250, 150), kRed);
            EXPECT_EQ(at(190, 150), kBlack);
            EXPECT_EQ(at(310, 150), kBlack);
            EXPECT_EQ(at(250, 90), kBlack);
            EXPECT_EQ(at(250, 210), kBlack);
        }
    }
}

}  // namespace
