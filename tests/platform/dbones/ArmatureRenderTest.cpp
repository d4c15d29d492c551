// An armature with its texture atlas drawn through GLES2 (Mesa, surfaceless) and read back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/BonesAtlasNode.h"
#include "Classes/DBonesXmlConverter.h"
#include "platform/dbones/Animation.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/DisplayNode.h"
#include "platform/dbones/ITextureAtlas.h"
#include "platform/dbones/Slot.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Sprite.h"
#include "tests/platform/dbones/HeroArmature.h"
#include "tests/support/ArmatureStage.h"

using dbones::Armature;

namespace {

using Pixel = std::vector<int>;

class ArmatureRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(stage.ready());
        ASSERT_TRUE(engine::writePng(dir.file("hero.png"), testsupport::dbonesAtlasImage(255, 0, 0).data(), 64, 64));
        std::string xml = testsupport::kDBonesAtlasXml;
        std::vector<uint8_t> bytes;
        std::string failure;
        ASSERT_TRUE(dbonesxml::convertTextureAtlas(xml.data(), xml.size(), bytes, failure)) << failure;
        testsupport::writeFile(dir.file("hero_tex.bin"), bytes);
    }

    // The armature on a black scene, its origin at the top left of the frame.
    void show(Armature* armature) {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 255)));
        armature->setPosition(engine::Point(0, 200));
        scene->addChild(armature, 1);
        stage.director->runWithScene(scene);
    }

    void frame() { stage.frames(1); }
    // A frame's pixel, x from the left and y from the top (the data's axes).
    Pixel pixel(int x, int y) { return stage.pixel(x, y); }

    static bool near(const Pixel& a, const Pixel& b) {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 2) return false;
        return true;
    }

    testsupport::TempDir dir;
    testsupport::HeroArmature fixture;
    testsupport::ArmatureStage stage;
};

TEST_F(ArmatureRenderTest, ImagesDrawAtTheirBonesInZOrderAndFollowTheArmaturesOpacity) {
    ASSERT_TRUE(fixture.factory->addTextureAtlasBin(dir.file("hero_tex.bin"), ""));
    dbones::ITextureAtlas* atlas = fixture.factory->getTextureAtlas(StringFindKey("Hero"));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getName(), "Hero");
    EXPECT_EQ(atlas->getRegion(StringFindKey("parts/hat")), dbones::Rectangle(40, 0, 16, 16));

    Armature* armature = fixture.build();
    auto* hatDisplay = dynamic_cast<dbones::DisplayNode*>(armature->getSlot(StringFindKey("hat"))->getDisplay());
    ASSERT_NE(hatDisplay, nullptr);
    auto* hat = dynamic_cast<BonesAtlasNode*>(hatDisplay->getNode());
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(armature->getSlotByDisplay(hatDisplay), armature->getSlot(StringFindKey("hat")));
    EXPECT_EQ(armature->getBoneByDisplay(hatDisplay), armature->getBone(StringFindKey("hat")));

    show(armature);
    frame();
    // The body (32 x 64, pivot at its centre) at (100, 50): x 84..116, y 18..82. The
    // hat (16 x 16, centred) at (100, 20), over the body. The arm (8 x 24, pivot 4, 4)
    // at (120, 50) turned by 90 degrees, its length pointing left: x 100..124, y 46..54,
    // over the body.
    EXPECT_TRUE(near(pixel(90, 50), {255, 0, 0}));
    EXPECT_TRUE(near(pixel(100, 20), {0, 0, 255}));
    EXPECT_TRUE(near(pixel(110, 50), {0, 255, 0}));
    EXPECT_TRUE(near(pixel(122, 50), {0, 255, 0}));
    EXPECT_TRUE(near(pixel(122, 44), {0, 0, 0}));
    EXPECT_TRUE(near(pixel(150, 50), {0, 0, 0}));

    // Half the armature's opacity halves its premultiplied images.
    armature->setOpacity(128);
    EXPECT_EQ(hat->getQuadColor(), engine::Color3B(128, 128, 128));
    frame();
    EXPECT_TRUE(near(pixel(90, 50), {128, 0, 0}));

    // "walk" hides the arm and the hat and moves the body by 4 after one frame.
    armature->setOpacity(255);
    armature->getAnimation()->gotoAndPlay(StringFindKey("walk"));
    frame();
    EXPECT_TRUE(near(pixel(100, 20), {255, 0, 0}));
    EXPECT_TRUE(near(pixel(122, 50), {0, 0, 0}));
    // The arm's frame also carries a colour transform: alpha times 0.5, red plus 10.
    auto* armDisplay = dynamic_cast<dbones::DisplayNode*>(armature->getSlot(StringFindKey("arm"))->getDisplay());
    ASSERT_NE(armDisplay, nullptr);
    auto* arm = dynamic_cast<BonesAtlasNode*>(armDisplay->getNode());
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->getOpacity(), 127);
    EXPECT_EQ(arm->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_EQ(arm->getQuadColor(), engine::Color3B(127, 127, 127));
    // The body now spans x 88..120.
    EXPECT_TRUE(near(pixel(89, 50), {255, 0, 0}));
    EXPECT_TRUE(near(pixel(87, 50), {0, 0, 0}));
    EXPECT_TRUE(near(pixel(119, 50), {255, 0, 0}));
    EXPECT_TRUE(near(pixel(121, 50), {0, 0, 0}));
}

TEST_F(ArmatureRenderTest, TextureDisplaysAndAtlasRefusals) {
    ASSERT_TRUE(fixture.factory->addTextureAtlasBin(dir.file("hero_tex.bin"), ""));
    // A display of one sub-texture, with the pivot the skeleton data recorded.
    dbones::Object* display =
        fixture.factory->getTextureDisplay(StringFindKey("parts/body"), StringFindKey(), NAN, NAN);
    auto* node = dynamic_cast<dbones::DisplayNode*>(display);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getNode()->getContentSize(), engine::Size(32, 64));
    EXPECT_EQ(node->getNode()->getAnchorPoint(), engine::Point(0.5f, 0.5f));
    display->releaseObj();
    dbones::Object* pinned = fixture.factory->getTextureDisplay(StringFindKey("parts/hat"), StringFindKey("Hero"), 0, 16);
    ASSERT_NE(pinned, nullptr);
    EXPECT_EQ(static_cast<dbones::DisplayNode*>(pinned)->getNode()->getAnchorPoint(), engine::Point(0, 0));
    pinned->releaseObj();
    EXPECT_EQ(fixture.factory->getTextureDisplay(StringFindKey("parts/none"), StringFindKey(), 0, 0), nullptr);

    // An atlas whose image is not there is not registered.
    std::string xml = testsupport::kDBonesAtlasXml;
    xml.replace(xml.find("hero.png"), 8, "gone.png");
    std::vector<uint8_t> bytes;
    std::string failure;
    ASSERT_TRUE(dbonesxml::convertTextureAtlas(xml.data(), xml.size(), bytes, failure));
    testsupport::writeFile(dir.file("gone_tex.bin"), bytes);
    EXPECT_FALSE(fixture.factory->addTextureAtlasBin(dir.file("gone_tex.bin"), "gone"));
    EXPECT_EQ(fixture.factory->getTextureAtlas(StringFindKey("gone")), nullptr);
    fixture.factory->removeTextureAtlas(StringFindKey("Hero"));
    EXPECT_EQ(fixture.factory->getTextureAtlas(StringFindKey("Hero")), nullptr);
}

}  // namespace
