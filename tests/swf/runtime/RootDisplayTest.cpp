// The root's display pass, its viewport and the bounds that the scale and align modes make
// of it, the screen-to-movie mapping, and the "Viewport" and "resize" notices, on movies
// written by the test writer and drawn through the recording render handler.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/DisplayList.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/Vector3d.h"
#include "swf/lib/ASEvent.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/MovieFixture.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using swftest::get;
using testsupport::RecordingRenderHandler;

namespace {

// A display object that notes every event type sent to it (an ActionScript 3 stage).
class EventStage : public SpriteInstance {
public:
    explicit EventStage(Player* player) : SpriteInstance(player, nullptr, nullptr, -1) {}
    void dispatchEvent(ASEvent* event) override { types.push_back(event->getType().c_str()); }
    std::vector<std::string> types;
};

// A text that draws itself as one recorded line telling whether the root was flushing.
class DeferredText : public Character {
public:
    DeferredText(Player* player, Root* root) : Character(player, nullptr, -1), m_root(root) {}
    void display() override {
        RecordingRenderHandler::current()->calls.push_back(m_root->isFlushingText() ? "text (flushing)" : "text");
    }

private:
    Root* m_root;
};

class RootDisplay : public swftest::MovieFixture {
protected:
    void TearDown() override {
        m_root = nullptr;
        swftest::MovieFixture::TearDown();
    }

    // A root of a movie of that frame size in pixels, read through the movie loader.
    Root* load(int width, int height) {
        testsupport::SwfWriter writer;
        writer.setFrameRect(0, width * 20, 0, height * 20);
        writer.addShowFrame();
        writer.addEnd();
        smart_ptr<MovieDefImpl> movie = swftest::MovieFixture::load(writer.fws());
        if (!movie) return nullptr;
        m_root = movie->createRoot();
        return m_root.get_ptr();
    }

    SpriteInstance* rootMovie() { return static_cast<SpriteInstance*>(m_root->getRootMovie()); }

    // An 8 x 8 bitmap shape on the root movie.
    void addShape() {
        const Rect bound(0, 8, 0, 8);
        smart_ptr<BitmapCharacter> def =
            new BitmapCharacter(player(), new BitmapInfo(BitmapInfo::KIND_RGBA, 8, 8, ""), &bound);
        smart_ptr<GenericCharacter> shape = new GenericCharacter(player(), def.get_ptr(), rootMovie(), 1);
        rootMovie()->getDisplayList().addDisplayObject(shape.get_ptr(), 1, false, nullptr, nullptr, nullptr, 0, 0);
    }

    static std::vector<double> viewportOf(ASObject* global) {
        ASValue viewport = get(global, "Viewport");
        ASObject* object = viewport.toObject();
        if (!object) return {};
        return {get(object, "xMin").toNumber(), get(object, "yMin").toNumber(), get(object, "xMax").toNumber(),
                get(object, "yMax").toNumber()};
    }

    RecordingRenderHandler* handler() { return RecordingRenderHandler::current(); }

    smart_ptr<Root> m_root;
};

void expectNear(const std::vector<double>& expected, const std::vector<double>& actual, const std::string& what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], actual[i], 0.01) << what << " #" << i;
}

}  // namespace

TEST_F(RootDisplay, ViewportTableOfA480By320Movie) {
    struct Case {
        const char* what;
        float width, height;
        ScaleMode mode;
        int align;
        std::vector<double> bounds;      // x, y, width, height
        double pixelScale;
        std::vector<double> projection;  // x0, x1, y0, y1
    };
    const Case cases[] = {
        {"show all, wide", 1280, 720, SCALE_SHOWALL, 0, {100, 0, 1080, 720}, 2.25, {-44.44, 524.44, 0, 320}},
        {"show all, left", 1280, 720, SCALE_SHOWALL, ALIGN_LEFT, {0, 0, 1080, 720}, 2.25, {0, 568.89, 0, 320}},
        {"show all, right", 1280, 720, SCALE_SHOWALL, ALIGN_RIGHT, {200, 0, 1080, 720}, 2.25, {-88.89, 480, 0, 320}},
        {"show all, tall", 960, 720, SCALE_SHOWALL, 0, {0, 40, 960, 640}, 2, {0, 480, -20, 340}},
        {"show all, top", 960, 720, SCALE_SHOWALL, ALIGN_TOP, {0, 0, 960, 640}, 2, {0, 480, 0, 360}},
        {"show all, bottom", 960, 720, SCALE_SHOWALL, ALIGN_BOTTOM, {0, 80, 960, 640}, 2, {0, 480, -40, 320}},
        {"no border", 1280, 720, SCALE_NOBORDER, 0, {0, -66.67, 1280, 853.33}, 2.667, {0, 480, 25, 295}},
        {"no scale", 1280, 720, SCALE_NOSCALE, 0, {0, 0, 480, 320}, 1, {0, 1280, 0, 720}},
        {"exact fit", 1280, 720, SCALE_EXACTFIT, 0, {0, 0, 1280, 720}, 2.667, {0, 480, 0, 320}},
    };
    for (const Case& c : cases) {
        Root* root = load(480, 320);
        ASSERT_NE(nullptr, root);
        root->setAlignMode(c.align);
        root->setDisplayViewport(0, 0, c.width, c.height, c.mode);
        const Root::Area& b = root->getDisplayBounds();
        expectNear(c.bounds, {b.x, b.y, b.width, b.height}, c.what);
        EXPECT_NEAR(c.pixelScale, root->getPixelScale(), 0.001) << c.what;
        Point p0(0, 0);
        Point p1(480, 320);
        root->logicalToScreenInternal(p0);
        root->logicalToScreenInternal(p1);
        expectNear(c.projection, {p0.m_x, p1.m_x, p0.m_y, p1.m_y}, c.what);
        // The screen's corners seen in movie pixels are the projection, and so is the
        // ActionScript 2 movie's Viewport object, which is made anew when the bounds
        // change (with no scale they stay those of the movie's own first viewport).
        Point corner(c.width, c.height);
        root->screenToLogical(corner);
        EXPECT_NEAR(c.projection[1], corner.m_x, 0.01) << c.what;
        EXPECT_NEAR(c.projection[3], corner.m_y, 0.01) << c.what;
        const std::vector<double> viewport =
            c.mode == SCALE_NOSCALE ? std::vector<double>{0, 0, 480, 320}
                                    : std::vector<double>{c.projection[0], c.projection[2], c.projection[1],
                                                          c.projection[3]};
        expectNear(viewport, viewportOf(player()->getGlobal()), c.what);
    }
}

TEST_F(RootDisplay, AQuarterTurnSwapsTheFrameAxes) {
    handler()->orientation = ORIENTATION_90;
    Root* root = load(480, 320);
    ASSERT_NE(nullptr, root);
    root->setDisplayViewport(0, 0, 320, 480, SCALE_EXACTFIT);
    EXPECT_FLOAT_EQ(1.0f, root->getPixelScale());
    // Screen x runs along the movie's y.
    root->setDisplayViewport(0, 0, 640, 960, SCALE_EXACTFIT);
    EXPECT_FLOAT_EQ(2.0f, root->getPixelScale());
    Point p(100, 300);
    root->screenToLogical(p);
    EXPECT_FLOAT_EQ(50.0f, p.m_x);
    EXPECT_FLOAT_EQ(150.0f, p.m_y);
}

TEST_F(RootDisplay, AnActionScript2MovieHasItsViewportRightAfterLoading) {
    ASSERT_NE(nullptr, load(480, 320));
    expectNear({0, 0, 480, 320}, viewportOf(player()->getGlobal()), "after loading");
    EXPECT_FLOAT_EQ(1.0f, m_root->getPixelScale());

    // The same viewport again changes nothing, not even the scale mode.
    ASValue before = get(player()->getGlobal(), "Viewport");
    m_root->setDisplayViewport(0, 0, 480, 320, SCALE_NOSCALE);
    EXPECT_EQ(SCALE_EXACTFIT, m_root->getScaleMode());
    EXPECT_EQ(before.toObject(), get(player()->getGlobal(), "Viewport").toObject());
    // Setting the bounds with a mode is the way to change the mode alone.
    m_root->setDisplayBounds(0, 0, 480, 320, SCALE_NOSCALE);
    EXPECT_EQ(SCALE_NOSCALE, m_root->getScaleMode());
}

TEST_F(RootDisplay, AnActionScript3StageIsSentResizeOncePerViewportChange) {
    player()->setAS3(true);
    ASSERT_NE(nullptr, load(480, 320));  // its first viewport comes before any stage
    smart_ptr<EventStage> stage = new EventStage(player());
    player()->setStage(stage.get_ptr());
    m_root->setDisplayViewport(0, 0, 1280, 720, SCALE_SHOWALL);
    m_root->setDisplayViewport(0, 0, 1280, 720, SCALE_SHOWALL);
    EXPECT_EQ(std::vector<std::string>{"resize"}, stage->types);
    EXPECT_TRUE(get(player()->getGlobal(), "Viewport").isUndefined());
    m_root->setDisplayViewport(0, 0, 960, 720, SCALE_SHOWALL);
    EXPECT_EQ((std::vector<std::string>{"resize", "resize"}), stage->types);
}

TEST_F(RootDisplay, TheDisplayPassSetsUpTheHandlerDrawsTheListAndClosesTheFrame) {
    ASSERT_NE(nullptr, load(480, 320));
    addShape();
    m_root->setDisplayViewport(0, 0, 1280, 720, SCALE_SHOWALL);
    // The clip forwards its background and pixel scale to the root.
    rootMovie()->setBackgroundColor(Color(10, 20, 30, 51));
    EXPECT_FLOAT_EQ(0.2f, rootMovie()->getBackgroundAlpha());
    EXPECT_FLOAT_EQ(2.25f, rootMovie()->getPixelScale());
    m_root->setTextBufferingEnabled(true);
    smart_ptr<DeferredText> text = new DeferredText(player(), m_root.get_ptr());
    m_root->deferText(text.get_ptr());

    handler()->calls.clear();
    m_root->display();
    EXPECT_EQ((std::vector<std::string>{
                  "camera 55 480x320",
                  "blend 0",
                  "context",
                  "beginDisplay 10,20,30,51 (0,0,1280,720) (-44.44,524.4,0,320)",
                  "matrix 0,0",
                  "cxform 1",
                  "bitmap 0 8x8 1",
                  "triangles 4/6 (0,0)-(8,8) 0,1,2,1,2,3",
                  "text (flushing)",
                  "endDisplay",
                  "context null",
              }),
              handler()->calls);
    EXPECT_FLOAT_EQ(2.25f, handler()->getPixelScale());
    EXPECT_FLOAT_EQ(2.25f, handler()->getAlignmentScale());
    EXPECT_FLOAT_EQ(1 / 2.25f, handler()->getInverseAlignmentScale());
    EXPECT_FALSE(m_root->isFlushingText());

    // The deferred list is drawn once.
    handler()->calls.clear();
    m_root->display();
    EXPECT_EQ(0, std::count(handler()->calls.begin(), handler()->calls.end(), "text (flushing)"));

    // An invisible root movie draws nothing at all.
    rootMovie()->setVisible(false);
    handler()->calls.clear();
    m_root->display();
    EXPECT_TRUE(handler()->calls.empty());
}

TEST_F(RootDisplay, AZeroSizeFrameIsNotDrawnAndGivesNoNaN) {
    ASSERT_NE(nullptr, load(0, 320));
    m_root->setDisplayViewport(0, 0, 1280, 720, SCALE_SHOWALL);
    const Root::Area& b = m_root->getDisplayBounds();
    for (float value : {b.x, b.y, b.width, b.height, m_root->getPixelScale()}) EXPECT_TRUE(std::isfinite(value));
    Point p(10, 10);
    m_root->screenToLogical(p);
    EXPECT_TRUE(std::isfinite(p.m_x) && std::isfinite(p.m_y));
    handler()->calls.clear();
    m_root->display();
    m_root->display();
    EXPECT_TRUE(handler()->calls.empty());
    EXPECT_EQ(1, countLogged("nothing is displayed"));
}

namespace {

// The same, with no render back end installed.
class RootDisplayWithoutHandler : public RootDisplay {
protected:
    void SetUp() override { swftest::PlayerFixture::SetUp(); }
};

}  // namespace

TEST_F(RootDisplayWithoutHandler, TheStageStillDraws) {
    ASSERT_EQ(nullptr, getRenderHandler());
    ASSERT_NE(nullptr, load(480, 320));
    static int s_drawn = 0;
    s_drawn = 0;
    rootMovie()->setDisplayCallback([](Character::RenderState&, void*) { ++s_drawn; }, nullptr);
    m_root->display();
    EXPECT_EQ(1, s_drawn);
}

TEST_F(RootDisplay, StageSizeCameraAndProjection) {
    ASSERT_NE(nullptr, load(480, 320));
    EXPECT_NEAR(480 / std::tan(27.5 * 3.14159265358979 / 180), m_root->getCameraDistance(), 1e-2);
    m_root->setCameraFOV(90);
    EXPECT_NEAR(480, m_root->getCameraDistance(), 1e-3);
    // A point at the camera's distance behind the picture plane halves its offset from the
    // frame's centre.
    Point out;
    m_root->projectPosition(vector3df(440, 60, 480), &out);
    EXPECT_NEAR(340, out.m_x, 1e-3);
    EXPECT_NEAR(110, out.m_y, 1e-3);

    m_root->setStageSize(240, 160);
    EXPECT_EQ(240, m_root->getMovieWidth());
    EXPECT_EQ(160, m_root->getMovieHeight());
    Point p(480, 320);
    m_root->screenToLogical(p);  // the bounds stay 480 x 320 over a frame half that size
    EXPECT_FLOAT_EQ(240.0f, p.m_x);
    EXPECT_FLOAT_EQ(160.0f, p.m_y);
}

namespace {

// Movies loaded the way the host loads them, with their scripts' trace lines.
class LoadedRootDisplay : public swftest::RuntimeFixture {
protected:
    // A 480 x 320 ActionScript 2 movie whose one frame runs the block.
    Root* loadMovie(const std::vector<uint8_t>& frameActions) {
        testsupport::SwfWriter movie;
        movie.setVersion(8);
        movie.setFrameRect(0, 480 * 20, 0, 320 * 20);
        movie.addTag(testsupport::kTagDoAction, frameActions);
        movie.addShowFrame();
        movie.addEnd();
        return loadRoot(movie.fws());
    }
};

}  // namespace

TEST_F(LoadedRootDisplay, TheFirstFrameReadsTheViewportOfTheFrameSize) {
    // trace(_global.Viewport.xMin) and so on.
    testsupport::As2Assembler block;
    for (const char* edge : {"xMin", "yMin", "xMax", "yMax"}) {
        block.push({"_global"}).op(ACTION_GET_VARIABLE).push({"Viewport"}).op(ACTION_GET_MEMBER);
        block.push({edge}).op(ACTION_GET_MEMBER).trace();
    }
    block.end();
    Root* root = loadMovie(block.bytes());
    ASSERT_NE(nullptr, root);
    EXPECT_FALSE(player()->isAS3());
    root->advance(0.0001f, false);
    EXPECT_EQ((std::vector<std::string>{"0", "0", "480", "320"}), takeTraces());
}

TEST_F(LoadedRootDisplay, AnInvisibleRootIsNeitherDrawnNorStarted) {
    Root* root = loadMovie(swftest::traceBlock("frame 1"));
    ASSERT_NE(nullptr, root);
    RecordingRenderHandler* handler = RecordingRenderHandler::current();
    rootMovie()->setVisible(false);
    handler->calls.clear();
    root->display();
    EXPECT_TRUE(handler->calls.empty());
    EXPECT_FALSE(root->isFirstFrameDone());
    EXPECT_TRUE(takeTraces().empty());

    // Shown again, the next pass starts the movie and draws it.
    rootMovie()->setVisible(true);
    root->display();
    EXPECT_TRUE(root->isFirstFrameDone());
    EXPECT_EQ(std::vector<std::string>{"frame 1"}, takeTraces());
    ASSERT_FALSE(handler->calls.empty());
    EXPECT_EQ("camera 55 480x320", handler->calls.front());
    EXPECT_EQ("context null", handler->calls.back());
}
