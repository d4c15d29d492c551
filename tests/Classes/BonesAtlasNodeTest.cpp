// The colour rules of the skeletal armature's image node.

#include <gtest/gtest.h>

#include "Classes/BonesAtlasNode.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureAtlas.h"

using engine::Color3B;

namespace {

// Gives each test a texture, held by a reference of its own, and an atlas with room for four
// quads.
class BonesAtlasNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        texture = new engine::Texture2D;  // no pixels needed for the colour rules
        atlas = engine::TextureAtlas::createWithTexture(texture, 4);
    }
    void TearDown() override {
        // The pool is cleared first, so that the objects obtained from create() are let go while
        // the test's own reference still holds the texture.
        engine::AutoreleasePool::getInstance()->clear();
        texture->release();
    }
    engine::Texture2D* texture = nullptr;
    engine::TextureAtlas* atlas = nullptr;
};

TEST_F(BonesAtlasNodeTest, QuadColourFollowsColourOpacityAndTheFlag) {
    struct Case {
        Color3B color;
        uint8_t opacity;
        bool modify;
        Color3B quad;
    };
    // With the flag on, each channel is scaled by opacity / 255 and truncated: at opacity 51, 200
    // gives 40, 100 gives 20, and 3 gives 0 from 0.6. With the flag off the colour stays as set,
    // even at opacity 0.
    const Case cases[] = {
        {{255, 255, 255}, 128, true, {128, 128, 128}},
        {{255, 255, 255}, 128, false, {255, 255, 255}},
        {{200, 100, 0}, 255, true, {200, 100, 0}},
        {{200, 100, 3}, 51, true, {40, 20, 0}},
        {{200, 100, 3}, 0, false, {200, 100, 3}},
    };
    for (const Case& c : cases) {
        BonesAtlasNode* node = BonesAtlasNode::create(atlas, 2);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->isOpacityModifyRGB());  // the textures are premultiplied
        node->setColor(c.color);
        node->setOpacity(c.opacity);
        node->setOpacityModifyRGB(c.modify);
        EXPECT_EQ(node->getQuadColor(), c.quad) << int(c.opacity) << " " << c.modify;
        // Each setter ends in the same rule, whatever the order.
        BonesAtlasNode* other = BonesAtlasNode::create(atlas, 2);
        other->setOpacityModifyRGB(c.modify);
        other->setOpacity(c.opacity);
        other->setColor(c.color);
        EXPECT_EQ(other->getQuadColor(), c.quad);
    }
    // Without an atlas there is no node to be had, only null.
    EXPECT_EQ(BonesAtlasNode::create(nullptr, 0), nullptr);
}

TEST_F(BonesAtlasNodeTest, DisplayedValuesOfACascadingParentCount) {
    engine::NodeRGBA* parent = engine::NodeRGBA::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    BonesAtlasNode* node = BonesAtlasNode::create(atlas, 0);
    parent->addChild(node);
    parent->setOpacity(128);
    // The child's own opacity was never set; the value comes from the parent through the cascade.
    EXPECT_EQ(node->getDisplayedOpacity(), 128);
    EXPECT_EQ(node->getQuadColor(), Color3B(128, 128, 128));
    parent->setColor(Color3B(255, 0, 255));
    // Both parent values act together: 255 is scaled by 128 / 255 to 128, and the green channel is
    // 0 because the parent's is.
    EXPECT_EQ(node->getQuadColor(), Color3B(128, 0, 128));
    EXPECT_EQ(node->getTextureAtlas(), atlas);
    EXPECT_EQ(node->getQuadIndex(), 0u);
}

}  // namespace
