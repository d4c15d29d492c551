// HtmlCtrl drawn on real GLES2 (Mesa, surfaceless) and read back with glReadPixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/FileUtilsPackage.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileDataCache.h"
#include "platform/engine/GLProgram.h"
#include "platform/engine/GLStateCache.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextureCache.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/package/TestPackage.h"
#include "tests/ui/HtmlTestSupport.h"
#include "ui/html/HtmlCtrl.h"
#include "ui/html/HtmlWindowRenderer.h"
#include "ui/widgets/MaskLayer.h"

using namespace engine;

namespace {

constexpr int kWidth = 200, kHeight = 100;

struct Pixel {
    uint8_t r, g, b, a;
};

class HtmlCtrlRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = GLView::sharedView();
        ASSERT_TRUE(view->isReady());
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::ExactFit);
        Director::getInstance()->setOpenGLView(view);
    }
    void TearDown() override {
        Director::getInstance()->removeAllScenes();
        AutoreleasePool::getInstance()->clear();
        TextureCache::purgeSharedTextureCache();
        FileDataCache::fontConfigurations()->purge();
    }

    // Shows ctrl alone, centred, and draws one frame.
    void show(HtmlCtrl* ctrl) {
        ctrl->setPosition(Point(kWidth / 2.0f, kHeight / 2.0f));
        Scene* scene = Scene::create();
        scene->addChild(ctrl);
        showScene(scene);
    }

    void showScene(Scene* scene) {
        Director* director = Director::getInstance();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        frame();
    }

    void frame() {
        Director::getInstance()->mainLoop();
        pixels = view->readPixels();
    }

    // Scene coordinates (y up) to the frame's pixel rows (top-down).
    Pixel at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
        return Pixel{p[0], p[1], p[2], p[3]};
    }

    // Calls f for every pixel, with whether it lies in the node's bounds.
    template <class F>
    void scan(HtmlCtrl* ctrl, F f) const {
        Rect bounds = ctrl->boundingBox();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                bool inside = x >= bounds.getMinX() && x < bounds.getMaxX() && y >= bounds.getMinY() && y < bounds.getMaxY();
                f(at(x, y), inside);
            }
    }

    GLView* view = nullptr;
    std::vector<uint8_t> pixels;
    testsupport::ScopedHtmlSystem system;
};

TEST_F(HtmlCtrlRenderTest, RedTextDrawsRedInsideItsBoundsOnly) {
    HtmlCtrl* ctrl = HtmlCtrl::create("<font color=\"#ff0000\">Hello</font>");
    EXPECT_GT(ctrl->getContentSize().width, 20);
    EXPECT_GT(ctrl->getContentSize().height, 10);
    EXPECT_EQ(ctrl->getAnchorPoint(), Point(0.5f, 0.5f));
    show(ctrl);
    int red = 0, strayInside = 0, lit = 0;
    scan(ctrl, [&](const Pixel& p, bool inside) {
        bool any = p.r || p.g || p.b;
        if (!inside) {
            lit += any;
            return;
        }
        if (p.r > 200 && p.g < 40 && p.b < 40) ++red;
        if (p.g > p.r || p.b > p.r || p.g != p.b) ++strayInside;
    });
    EXPECT_GT(red, 20);
    EXPECT_EQ(strayInside, 0);
    EXPECT_EQ(lit, 0);
    ASSERT_EQ(ctrl->getAtlases().size(), 1u);  // one texture for the one run
    EXPECT_FALSE(ctrl->isDirty());

    // After a lost GL context the text textures are made again: the same frame.
    std::vector<uint8_t> before = pixels;
    ASSERT_TRUE(view->recreateContext());
    gl::invalidateStateCache();
    ShaderCache::getInstance()->reloadDefaultShaders();
    TextureCache::getInstance()->reloadAllTextures();
    Director::getInstance()->setGLDefaultValues();
    frame();
    EXPECT_EQ(pixels, before);
}

TEST_F(HtmlCtrlRenderTest, OpacityHalvesTheAlphaOfEveryVertex) {
    HtmlCtrl* ctrl = HtmlCtrl::create("<font color=\"#ff0000\">Hello</font>");
    show(ctrl);
    int fullRed = 0;
    scan(ctrl, [&](const Pixel& p, bool) { fullRed = std::max(fullRed, static_cast<int>(p.r)); });
    EXPECT_EQ(fullRed, 255);
    EXPECT_EQ(ctrl->getAtlases()[0]->getQuads()[0].tl.colors.a, 255);

    ctrl->setOpacity(128);
    EXPECT_TRUE(ctrl->isDirty());
    frame();
    const V3F_C4B_T2F_Quad& quad = ctrl->getAtlases()[0]->getQuads()[0];
    for (const V3F_C4B_T2F* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
        EXPECT_EQ(v->colors.a, 128);
        EXPECT_EQ(v->colors.r, 128);  // premultiplied
    }
    int halfRed = 0;
    scan(ctrl, [&](const Pixel& p, bool) { halfRed = std::max(halfRed, static_cast<int>(p.r)); });
    EXPECT_NEAR(halfRed, 128, 2);
}

TEST_F(HtmlCtrlRenderTest, EmptyAndNullTexts) {
    HtmlCtrl* empty = HtmlCtrl::create("");
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    EXPECT_EQ(empty->getWidth(), 0);
    EXPECT_EQ(empty->getHeight(), 0);
    HtmlCtrl* none = HtmlCtrl::create(nullptr);
    EXPECT_EQ(none->getContentSize(), Size(0, 0));
    EXPECT_EQ(none->getAnchorPoint(), Point(0, 0));
    ASSERT_NE(none->getPage(), nullptr);
    none->setContentSize(Size(300, 100));
    none->setText("<font>a b</font>");
    EXPECT_GT(none->getWidth(), 0);
    auto* unready = new HtmlCtrl;
    unready->setText("ignored");  // no page before initWithText
    EXPECT_EQ(unready->getWidth(), 0);
    unready->release();
}

TEST_F(HtmlCtrlRenderTest, WritingTextLaysOutAtTheContentWidth) {
    HtmlCtrl* ctrl = HtmlCtrl::create("<font>one</font>");
    int oneLine = ctrl->getHeight();
    ctrl->setContentSize(Size(200, 400));
    ctrl->setText("<font>many words that cannot fit into two hundred points</font>");
    EXPECT_GE(ctrl->getHeight(), 3 * oneLine);
    // Auto-break takes effect at the next text.
    ctrl->setAutoBreak(false);
    EXPECT_GE(ctrl->getHeight(), 3 * oneLine);
    ctrl->setText(ctrl->getText());
    EXPECT_EQ(ctrl->getHeight(), oneLine);
}

// The text runs of ctrl's page that reach into area (page coordinates).
int countRuns(const HtmlCell* cell, int x, int y, const HtmlPageArea& area) {
    int count = 0;
    for (const HtmlCell* c = cell->getFirstChild(); c; c = c->getNext()) {
        int cx = x + c->getX(), cy = y + c->getY();
        if (c->getFirstChild()) count += countRuns(c, cx, cy, area);
        if (dynamic_cast<const HtmlCellText*>(c))
            count += cx < area.right && cx + c->getWidth() > area.left && cy < area.bottom && cy + c->getHeight() > area.top;
    }
    return count;
}

size_t runsIn(HtmlCtrl* ctrl, const HtmlPageArea& area) {
    return static_cast<size_t>(countRuns(ctrl->getPage()->getCellTree(), 0, 0, area));
}

// What lies around an area: grown by its own width and height (64 at least) on each side.
HtmlPageArea around(const HtmlPageArea& a) {
    return a.grownBy(std::max(a.right - a.left, 64.0), std::max(a.bottom - a.top, 64.0));
}

// A page of runs of one letter each, laid out at the frame's width.
HtmlCtrl* runsPage(int runs) {
    std::string markup;
    for (int i = 0; i < runs; ++i) markup += "<font size=\"20\">x</font>";
    HtmlCtrl* ctrl = HtmlCtrl::create("");
    ctrl->setContentSize(Size(kWidth, kHeight));
    ctrl->setText(markup);
    return ctrl;
}

// 200,000 runs of one letter each: a frame draws the runs that show and a margin around
// them, however long the page is; a frame that shows nothing new redraws nothing.
TEST_F(HtmlCtrlRenderTest, ManySmallRunsDrawWhatShowsOnly) {
    HtmlCtrl* ctrl = runsPage(200000);
    ASSERT_GT(ctrl->getHeight(), 100 * kHeight);
    show(ctrl);  // the node covers the frame: the page's top kWidth by kHeight shows

    auto expectBounded = [&](const HtmlPageArea& shown, const char* what) {
        size_t drawn = ctrl->getAtlases().size();
        EXPECT_GT(runsIn(ctrl, shown), 20u) << what;
        EXPECT_GE(drawn, runsIn(ctrl, shown)) << what;          // each run that shows
        EXPECT_LE(drawn, runsIn(ctrl, around(shown))) << what;  // and no more than those near it
        EXPECT_LT(drawn, 1000u) << what;
        int lit = 0;
        scan(ctrl, [&](const Pixel& p, bool) { lit += p.r > 100; });
        EXPECT_GT(lit, 100) << what;
    };
    expectBounded(HtmlPageArea{0, 0, kWidth, kHeight}, "top of the page");

    // Nothing moved, or not past the margin: the same atlases (held here, so that new ones
    // could not take their places).
    std::vector<TextureAtlas*> before = ctrl->getAtlases();
    for (TextureAtlas* atlas : before) atlas->retain();
    frame();
    EXPECT_EQ(ctrl->getAtlases(), before);
    ctrl->setPosition(Point(kWidth / 2.0f, kHeight / 2.0f + 20));
    frame();
    EXPECT_EQ(ctrl->getAtlases(), before);
    for (TextureAtlas* atlas : before) atlas->release();

    // Scrolled far down the page: only what shows there is drawn.
    ctrl->setPosition(Point(kWidth / 2.0f, kHeight / 2.0f + 50000));
    frame();
    expectBounded(HtmlPageArea{0, 50000, kWidth, 50000 + kHeight}, "far down");
    EXPECT_TRUE(ctrl->getDrawnArea().contains(HtmlPageArea{0, 50000, kWidth, 50000 + kHeight}));

    // Moved out of the frame: the page there is empty, so nothing is drawn.
    ctrl->setPosition(Point(kWidth / 2.0f, -10.0f * kHeight));
    frame();
    EXPECT_TRUE(ctrl->getAtlases().empty());
}

// Inside a clipping layer only the clip's part of the page is drawn.
TEST_F(HtmlCtrlRenderTest, AClippingLayerNarrowsWhatIsDrawn) {
    HtmlCtrl* ctrl = runsPage(2000);
    // The mask shows the frame's top 30 rows; the node covers the frame.
    MaskLayer* mask = MaskLayer::create(Size(kWidth, 30));
    mask->setPosition(Point(0, kHeight - 30));
    ctrl->setPosition(Point(kWidth / 2.0f, kHeight / 2.0f - (kHeight - 30)));
    mask->addChild(ctrl);
    Scene* scene = Scene::create();
    scene->addChild(mask);
    showScene(scene);
    HtmlPageArea shown{0, 0, kWidth, 30};
    size_t drawn = ctrl->getAtlases().size();
    EXPECT_GE(drawn, runsIn(ctrl, shown));
    EXPECT_LE(drawn, runsIn(ctrl, around(shown)));
    EXPECT_LT(drawn, runsIn(ctrl, HtmlPageArea{0, 0, kWidth, kHeight}));
    int lit = 0, litBelow = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) (y < kHeight - 30 ? litBelow : lit) += at(x, y).r > 0;
    EXPECT_GT(lit, 0);
    EXPECT_EQ(litBelow, 0);
}

// A bitmap font made here: a 20 by 10 page, "A" its red left half and "B" its blue right
// half; "a" is the lower half of "A", 5 below the line's top. Packed into a test package
// with the real packer.
class BitmapFontRenderTest : public HtmlCtrlRenderTest {
protected:
    void SetUp() override {
        HtmlCtrlRenderTest::SetUp();
        std::vector<uint8_t> page;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                bool a = x < 10;
                uint8_t px[4] = {static_cast<uint8_t>(a ? 255 : 0), 0, static_cast<uint8_t>(a ? 0 : 255), 255};
                page.insert(page.end(), px, px + 4);
            }
        ASSERT_TRUE(writePng(tmp.file("glyphs.png"), page.data(), 20, 10));
        pkg.add("fonts/glyphs.png", testsupport::readText(tmp.file("glyphs.png")));
        pkg.add("fonts/test.fnt",
                "info face=\"Test\" size=10\n"
                "common lineHeight=10 base=8 scaleW=20 scaleH=10 pages=1\n"
                "page id=0 file=\"glyphs.png\"\n"
                "chars count=3\n"
                "char id=65 x=0 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=0\n"
                "char id=66 x=10 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=0\n"
                "char id=97 x=0 y=5 width=10 height=5 xoffset=0 yoffset=5 xadvance=10 page=0 chnl=0\n");
        pkg.buildApk();
        pkg.install();
        store = new FileUtilsPackage;
    }
    void TearDown() override {
        HtmlCtrlRenderTest::TearDown();
        delete store;
    }

    testsupport::TempDir tmp;
    testsupport::TestPackage pkg;
    FileUtilsPackage* store = nullptr;
};

TEST_F(BitmapFontRenderTest, GlyphsTakeTheirColourFromTheNodeOnly) {
    HtmlCtrl* ctrl = HtmlCtrl::create("<font name=\"test.fnt\" color=\"#00ff00\">AB</font>");
    EXPECT_EQ(ctrl->getContentSize(), Size(20, 10));
    ctrl->setColor(Color3B(255, 255, 0));  // the page's red and blue, through yellow
    show(ctrl);
    ASSERT_EQ(ctrl->getAtlases().size(), 1u);
    EXPECT_EQ(ctrl->getAtlases()[0]->getTotalQuads(), 2u);
    // The node spans x 90..110 and y 45..55: A (red) on the left, B on the right, where
    // blue through yellow leaves black; the font's green never shows.
    Pixel a = at(95, 50), b = at(105, 50);
    EXPECT_EQ(a.r, 255);
    EXPECT_EQ(a.g, 0);
    EXPECT_EQ(a.b, 0);
    EXPECT_EQ(b.r + b.g + b.b, 0);
    int green = 0;
    scan(ctrl, [&](const Pixel& p, bool) { green += p.g > 0; });
    EXPECT_EQ(green, 0);
}

// A glyph's y offset goes down from the line's top.
TEST_F(BitmapFontRenderTest, GlyphOffsetsGoDown) {
    HtmlCtrl* ctrl = HtmlCtrl::create("<font name=\"test.fnt\">Aa</font>");
    EXPECT_EQ(ctrl->getContentSize(), Size(20, 10));
    show(ctrl);
    // The node spans x 90..110, y 45..55: "a" fills the lower half of its place only.
    EXPECT_EQ(at(95, 52).r, 255);
    EXPECT_EQ(at(105, 47).r, 255);
    EXPECT_EQ(at(105, 53).r, 0);
    int above = 0;
    for (int y = 55; y < kHeight; ++y) above += at(105, y).r;
    EXPECT_EQ(above, 0);
}

TEST_F(BitmapFontRenderTest, ImagesAreDrawnByPackageNameOnly) {
    HtmlCtrl* ctrl = HtmlCtrl::create("<img src=\"glyphs.png\"/>");
    EXPECT_EQ(ctrl->getContentSize(), Size(20, 10));
    show(ctrl);
    EXPECT_EQ(at(95, 50).r, 255);
    EXPECT_EQ(at(105, 50).b, 255);

    std::vector<std::string> log;
    int listener = addLogListener([&](const std::string& line) { log.push_back(line); });
    std::string absolute = tmp.file("glyphs.png");
    HtmlCtrl* refused = HtmlCtrl::create(("<img src=\"" + absolute + "\"/><font name=\"/tmp/x.fnt\">A</font>").c_str());
    removeLogListener(listener);
    EXPECT_EQ(refused->getContentSize(), Size(0, 0));
    EXPECT_NE(std::find(log.begin(), log.end(), "HtmlWindowRenderer: " + absolute + " is no package name; refused"),
              log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "HtmlWindowRenderer: /tmp/x.fnt is no package name; refused"),
              log.end());
}

}  // namespace
