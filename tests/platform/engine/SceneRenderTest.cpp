#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/GLProgram.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TextureCache.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

std::vector<uint8_t> pixel(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return std::vector<uint8_t>(p, p + 4);
}

}  // namespace

TEST(SceneRenderTest, LayerColorAndSpriteFromPngDrawWhereExpected) {
    testsupport::TempDir dir;
    // A 4x4 image: top half green, bottom half blue, fully opaque.
    std::vector<uint8_t> image;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t px[4] = {0, static_cast<uint8_t>(y < 2 ? 255 : 0), static_cast<uint8_t>(y < 2 ? 0 : 255), 255};
            image.insert(image.end(), px, px + 4);
        }
    ASSERT_TRUE(writePng(dir.file("sprite.png"), image.data(), 4, 4));

    GLView* view = GLView::sharedView();
    ASSERT_TRUE(view->isReady());
    view->setFrameSize(200, 100);
    view->setDesignResolutionSize(100, 50, ResolutionPolicy::ExactFit);  // scale 2
    Director* director = Director::getInstance();
    director->setOpenGLView(view);

    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    Sprite* sprite = Sprite::create(dir.file("sprite.png"));
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(10);  // 40x40 design units
    sprite->setPosition(Point(70, 25));
    scene->addChild(sprite, 1);
    director->runWithScene(scene);
    director->mainLoop();

    std::vector<uint8_t> rgba = view->readPixels();
    ASSERT_EQ(rgba.size(), 200u * 100u * 4u);
    const std::vector<uint8_t> red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_EQ(pixel(rgba, 200, 10, 50), red);
    // The sprite covers design x 50..90, y 5..45, i.e. frame x 100..180, rows 10..90
    // counted from the top; its top half is green.
    EXPECT_EQ(pixel(rgba, 200, 140, 20), green);
    EXPECT_EQ(pixel(rgba, 200, 140, 80), blue);
    EXPECT_EQ(pixel(rgba, 200, 190, 50), red);

    // After a lost context the cache and the shaders come back and the frame is the same.
    ASSERT_TRUE(view->recreateContext());
    ShaderCache::getInstance()->reloadDefaultShaders();
    TextureCache::getInstance()->reloadAllTextures();
    director->setGLDefaultValues();
    director->mainLoop();
    EXPECT_EQ(view->readPixels(), rgba);

    director->removeAllScenes();
    TextureCache::purgeSharedTextureCache();
}
