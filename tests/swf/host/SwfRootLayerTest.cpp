// The Flash root layer in a scene of a real 960 x 640 GLES2 view (Mesa, surfaceless): the
// library's start with the first movie, the hidden "_temp" clip and the first frame before
// the first draw, what the frame shows, the movie's depth order beside "_temp", touches
// from the view's touch entries, layers side by side and above, a failed movie, and a
// recreated GL context.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLStateCache.h"
#include "platform/engine/GLView.h"
#include "platform/engine/GLProgram.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TextureCache.h"
#include "swf/core/LibraryServices.h"
#include "swf/core/Canvas.h"
#include "swf/core/Library.h"
#include "swf/core/MovieDefinition.h"
#include "swf/host/EngineServices.h"
#include "swf/host/SwfRootLayer.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/Files.h"
#include "tests/support/FlashDemoMovie.h"
#include "tests/support/SwfShapeWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/As2Assembler.h"

using namespace testsupport;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;

// An empty ActionScript 2 movie of the size in pixels.
std::vector<uint8_t> emptyMovie(int width, int height) {
    SwfWriter movie;
    movie.setFrameRect(0, width * 20, 0, height * 20);
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

// Records the touches that reach it, below the Flash layers.
class TouchRecorder : public engine::Layer {
public:
    static TouchRecorder* create() {
        auto* layer = new TouchRecorder;
        layer->setTouchMode(engine::TouchMode::OneByOne);
        layer->setTouchPriority(10);
        layer->setTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    bool touchBegan(engine::Touch*, engine::Event*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class SwfRootLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = engine::GLView::sharedView();
        ASSERT_TRUE(view->isReady()) << "no GL context: Mesa EGL is installed by scripts/setup";
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::ExactFit);
        director = engine::Director::getInstance();
        director->setOpenGLView(view);
        director->setClock([this] { return m_frames / 30.0; });
        m_savedServices = swf::getLibraryServices();
        swf::installEngineServices();
        writeFile(dir.file("flash.swf"), flashDemoMovie());
        scene = engine::Scene::create();
        director->replaceScene(scene);
    }
    void TearDown() override {
        if (!director) return;
        director->setClock(nullptr);
        director->removeAllScenes();
        engine::AutoreleasePool::getInstance()->clear();
        engine::TextureCache::purgeSharedTextureCache();
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::ExactFit);
        swf::setLibraryServices(m_savedServices);
        EXPECT_EQ(nullptr, swf::getDefaultContext()) << "the last layer finalizes the library";
    }

    swf::SwfRootLayer* addLayer(const std::string& path, int z = 0) {
        swf::SwfRootLayer* layer = swf::SwfRootLayer::create();
        scene->addChild(layer, z);
        layer->LoadRootSWF(path.c_str());
        return layer;
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            ++m_frames;
            director->mainLoop();
        }
    }

    // A pixel of the last frame, x from the left and y from the top of the window.
    std::vector<int> pixel(int x, int y) const {
        const std::vector<uint8_t> rgba = view->readPixels();
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }

    static std::vector<int> color(const uint8_t (&rgb)[3]) { return {rgb[0], rgb[1], rgb[2]}; }

    static void expectNear(const std::vector<int>& expected, const std::vector<int>& actual) {
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], actual[i], 2) << "channel " << i;
    }

    // The movie point of the layer's cursor 0 as its root mapped it.
    static std::vector<int> mouse(swf::SwfRootLayer* layer) {
        int x = 0, y = 0, buttons = 0;
        layer->GetRoot()->getRoot()->getMouseState(&x, &y, &buttons);
        return {x, y};
    }

    void touch(void (engine::GLView::*entry)(int, const int*, const float*, const float*), float x, float y) {
        const int id = 1;
        (view->*entry)(1, &id, &x, &y);
    }

    TempDir dir;
    engine::GLView* view = nullptr;
    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;

private:
    int m_frames = 0;
    swf::LibraryServices m_savedServices;
};

TEST_F(SwfRootLayerTest, TheFirstFrameRunsBeforeTheFirstDrawAndTheFrameShowsTheMovie) {
    EXPECT_EQ(nullptr, swf::getDefaultContext());
    swf::SwfRootLayer* layer = addLayer(dir.file("flash.swf"));
    ASSERT_NE(nullptr, layer->GetRoot()->getRoot());
    EXPECT_NE(nullptr, swf::getDefaultContext());
    swf::SpriteInstance* root = layer->GetRootSprite();
    ASSERT_NE(nullptr, root);
    // Before any draw: the timeline's first frame placed the marker, and "_temp" waits
    // hidden on top (depth -1 in 16 bits).
    EXPECT_NE(nullptr, root->getDisplayList().getCharacterByName(swf::String("marker")));
    swf::SpriteInstance* temp = layer->GetTempSprite();
    ASSERT_NE(nullptr, temp);
    EXPECT_STREQ("_temp", temp->getName().c_str());
    EXPECT_FALSE(temp->isVisible());
    EXPECT_EQ(0xffff, temp->getDepth());

    frames(2);
    // The 480 x 320 movie fills the window: movie pixel (x, y) is window pixel (2x, 2y).
    using L = FlashDemoLayout;
    EXPECT_EQ(color(FlashDemoColors::kBackdrop), pixel(10, 10));
    EXPECT_EQ(color(FlashDemoColors::kPanel), pixel(2 * L::kPanelLeft + 10, 2 * L::kPanelTop + 10));
    EXPECT_EQ(color(FlashDemoColors::kMarker), pixel(2 * L::kMarkerX, 2 * L::kMarkerY));
    EXPECT_EQ(color(FlashDemoColors::kPanel), pixel(2 * (L::kMarkerX + L::kMarkerHalf) + 4, 2 * L::kMarkerY));
    // The pass leaves GL as the engine's drawing wants it.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(SwfRootLayerTest, TheMoviesDepthsKeepTheirOrderBelowTemp) {
    // A 960 x 640 movie (one movie pixel per window pixel): red at depth 1, blue at depth
    // 5; its second frame removes depth 1 and stops.
    SwfWriter movie;
    movie.setFrameRect(0, kWidth * 20, 0, kHeight * 20);
    movie.setFrameRate(30);
    movie.setFrameCount(2);
    movie.addTag(kTagDefineShape2, rectangleShapeBody(1, 100, 100, 300, 300, {200, 0, 0, 255}));
    movie.addTag(kTagDefineShape2, rectangleShapeBody(2, 500, 100, 700, 300, {0, 0, 200, 255}));
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 1, "red"));
    movie.addTag(kTagPlaceObject2, placeNamedBody(5, 2, "blue"));
    movie.addShowFrame();
    movie.addTag(kTagRemoveObject2, removeObject2Body(1));
    As2Assembler stop;
    stop.op(swf::ACTION_STOP).end();
    movie.addTag(kTagDoAction, doActionBody(stop.bytes()));
    movie.addShowFrame();
    movie.addEnd();
    writeFile(dir.file("depths.swf"), movie.fws());
    swf::SwfRootLayer* layer = addLayer(dir.file("depths.swf"));
    swf::SpriteInstance* root = layer->GetRootSprite();
    ASSERT_NE(nullptr, root);
    swf::SpriteInstance* temp = layer->GetTempSprite();
    ASSERT_NE(nullptr, temp);

    frames(3);
    ASSERT_EQ(1, root->getCurrentFrame());
    swf::DisplayList& list = root->getDisplayList();
    ASSERT_EQ(2, list.size());
    EXPECT_EQ(5, list.getCharacter(0)->getDepth());
    EXPECT_EQ(temp, list.getCharacter(1));
    EXPECT_EQ(pixel(50, 50), pixel(200, 200));  // where red was: nothing
    EXPECT_EQ((std::vector<int>{0, 0, 200}), pixel(600, 200));

    // "_temp", shown with a green square over the blue one, is drawn last.
    swf::Canvas* canvas = temp->getCanvas();
    ASSERT_NE(nullptr, canvas);
    canvas->beginFill(swf::Color(0, 200, 0, 255));
    canvas->moveTo(650 * 20, 150 * 20);
    canvas->lineTo(750 * 20, 150 * 20);
    canvas->lineTo(750 * 20, 250 * 20);
    canvas->lineTo(650 * 20, 250 * 20);
    canvas->lineTo(650 * 20, 150 * 20);
    canvas->endFill();
    temp->setVisible(true);
    frames(1);
    EXPECT_EQ((std::vector<int>{0, 200, 0}), pixel(680, 200));
    EXPECT_EQ((std::vector<int>{0, 0, 200}), pixel(600, 200));
}

TEST_F(SwfRootLayerTest, TouchesMapFromTheDesignResolutionOntoTheMovie) {
    view->setDesignResolutionSize(480, 320, engine::ResolutionPolicy::ExactFit);
    writeFile(dir.file("big.swf"), emptyMovie(960, 640));
    swf::SwfRootLayer* layer = addLayer(dir.file("big.swf"));
    ASSERT_NE(nullptr, layer->GetRoot()->getRoot());
    TouchRecorder* below = TouchRecorder::create();
    scene->addChild(below, -1);
    frames(1);

    struct Viewport {
        const char* what;
        int x, y, width, height;
        swf::ScaleMode mode;
    };
    const Viewport viewports[] = {
        {"the default viewport", 0, 0, 960, 640, swf::SCALE_EXACTFIT},
        {"show-all on twice the window", 0, 0, 1920, 1280, swf::SCALE_SHOWALL},
        {"show-all on an offset viewport", 100, 50, 960, 640, swf::SCALE_SHOWALL},
    };
    for (const Viewport& v : viewports) {
        layer->GetRoot()->setViewport(v.x, v.y, v.width, v.height, v.mode);
        // The window's top left is design (0, 320); its bottom right design (480, 0).
        touch(&engine::GLView::handleTouchesBegin, 0, 0);
        EXPECT_EQ((std::vector<int>{0, 0}), mouse(layer)) << v.what;
        EXPECT_TRUE(layer->GetCurrCursor().pressed);
        touch(&engine::GLView::handleTouchesMove, 960, 640);
        EXPECT_EQ((std::vector<int>{960, 640}), mouse(layer)) << v.what;
        EXPECT_TRUE(layer->GetCurrCursor().pressed) << "a move keeps the press";
        touch(&engine::GLView::handleTouchesEnd, 480, 320);
        EXPECT_EQ((std::vector<int>{480, 320}), mouse(layer)) << v.what;
        EXPECT_FALSE(layer->GetCurrCursor().pressed);
        EXPECT_FALSE(layer->GetRoot()->getController(0)->cursor.pressed);
    }
    // A touch off the movie is claimed all the same; a cancel releases like an end.
    layer->GetRoot()->setViewport(0, 0, 480, 320, swf::SCALE_NOSCALE);
    touch(&engine::GLView::handleTouchesBegin, 950, 630);
    EXPECT_TRUE(layer->GetCurrCursor().pressed);
    touch(&engine::GLView::handleTouchesCancel, 950, 630);
    EXPECT_FALSE(layer->GetCurrCursor().pressed);
    EXPECT_EQ(0, below->began);
}

TEST_F(SwfRootLayerTest, AMovieThatFailsDrawsNothingAndSurvivesTouches) {
    swf::SwfRootLayer* layer = addLayer(dir.file("missing.swf"));
    EXPECT_EQ(nullptr, layer->GetRoot()->getRoot());
    EXPECT_EQ(nullptr, layer->GetRootSprite());
    EXPECT_EQ(nullptr, layer->GetTempSprite());
    frames(2);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), pixel(480, 320));
    touch(&engine::GLView::handleTouchesBegin, 100, 100);
    touch(&engine::GLView::handleTouchesMove, 200, 100);
    touch(&engine::GLView::handleTouchesEnd, 200, 100);
    EXPECT_EQ(200, layer->GetRoot()->getController(0)->cursor.x);
    frames(1);
}

// A definition loaded for code: one that no clip takes is held by the result alone and
// goes with it; one inserted into a clip lives on there.
TEST_F(SwfRootLayerTest, ALoadedDefinitionIsHeldByTheResultOrTheClipItWentInto) {
    swf::SwfRootLayer* layer = addLayer(dir.file("flash.swf"));
    writeFile(dir.file("library.swf"), emptyMovie(10, 10));
    const std::string library = dir.file("library.swf");
    ASSERT_FALSE(swf::Player::isDefinitionCaching());
    swf::weak_ptr<swf::MovieDefinition> dropped;
    dropped = layer->LoadSWFMD(library.c_str(), nullptr);
    EXPECT_EQ(nullptr, dropped.get_ptr());
    swf::weak_ptr<swf::MovieDefinition> inserted;
    {
        const swf::smart_ptr<swf::MovieDefinition> def = layer->LoadSWFMD(library.c_str(), layer->GetRootSprite());
        ASSERT_NE(nullptr, def.get_ptr());
        inserted = def.get_ptr();
        EXPECT_EQ(2, def->getRefCount());
    }
    ASSERT_NE(nullptr, inserted.get_ptr());
    EXPECT_EQ(1, inserted->getRefCount());
    EXPECT_FALSE(layer->LoadSWFMD(dir.file("missing.swf").c_str(), nullptr));
}

TEST_F(SwfRootLayerTest, OneOfTwoLayersEndsAndTheOtherDrawsOnBelowALayerColor) {
    swf::SwfRootLayer* first = addLayer(dir.file("flash.swf"));
    writeFile(dir.file("second.swf"), flashDemoMovie());
    swf::SwfRootLayer* second = addLayer(dir.file("second.swf"), 1);
    // The second movie's marker moves to the left edge.
    swf::Character* marker =
        second->GetRootSprite()->getDisplayList().getCharacterByName(swf::String("marker"));
    ASSERT_NE(nullptr, marker);
    swf::Matrix moved = marker->getMatrix();
    moved.m02 = 20;
    marker->setMatrix(moved);
    // Half transparent: it blends with what the movie left, through the engine's blend state.
    engine::LayerColor* above = engine::LayerColor::create(engine::Color4B(0, 255, 0, 128), 200, 100);
    scene->addChild(above, 2);
    frames(2);
    EXPECT_EQ(color(FlashDemoColors::kMarker), pixel(40, 320));
    // The window's bottom left is the colour layer's, over the backdrop.
    expectNear(std::vector<int>{15, 148, 35}, pixel(100, kHeight - 50));
    EXPECT_EQ(color(FlashDemoColors::kBackdrop), pixel(300, kHeight - 50));

    scene->removeChild(first);
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_NE(nullptr, swf::getDefaultContext());
    frames(2);
    EXPECT_EQ(color(FlashDemoColors::kMarker), pixel(40, 320));
    EXPECT_EQ(color(FlashDemoColors::kPanel), pixel(200, 200));
    expectNear(std::vector<int>{15, 148, 35}, pixel(100, kHeight - 50));
}

TEST_F(SwfRootLayerTest, AFrameReadsBackTheSameAfterTheContextWasRecreated) {
    addLayer(dir.file("flash.swf"));
    frames(2);
    const std::vector<uint8_t> before = view->readPixels();
    ASSERT_TRUE(view->recreateContext());
    // The renderer's init entry on a recreated context (Classes/AppJni.cpp).
    engine::gl::invalidateStateCache();
    engine::ShaderCache::getInstance()->reloadDefaultShaders();
    engine::TextureCache::getInstance()->reloadAllTextures();
    engine::NotificationCenter::getInstance()->postNotification("event_come_to_foreground", nullptr);
    director->setGLDefaultValues();
    frames(1);
    EXPECT_TRUE(before == view->readPixels());
    EXPECT_EQ(color(FlashDemoColors::kMarker), pixel(480, 320));
}

}  // namespace
