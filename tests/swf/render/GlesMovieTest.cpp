// Movies of 200 x 200 pixels drawn by the GLES2 back end on real GL and read back frame by
// frame: a container whose render cache is on, and BitmapData drawing a shape into its own
// pixels, which a Bitmap then shows, while the screen's framebuffer and state stay the
// screen's; a target GL cannot make drops what is drawn into it.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GLView.h"
#include "platform/engine/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ActionCodes.h"
#include "tests/support/As2Assembler.h"
#include "tests/support/Files.h"
#include "tests/support/SwfShapeWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/swf/GlesStage.h"
#include "tests/support/swf/ScriptCalls.h"
#include "tests/swf/render/GlesTestDrawing.h"

using namespace swf;
using namespace testsupport;

namespace {

constexpr int kSide = GlesStage::kSize;
const std::vector<int> kBlack{0, 0, 0, 255};
const std::vector<int> kRed{255, 0, 0, 255};

// A movie of the stage's size on black: a red square clip "box" (shape 1 in sprite 2)
// between the pixel edges given, placed at (x, y), then the tags given.
std::vector<uint8_t> boxMovie(int version, int side, int x, int y,
                              const std::vector<std::pair<int, Bytes>>& more = {}) {
    SwfWriter movie;
    movie.setVersion(static_cast<uint8_t>(version));
    movie.setFrameRect(0, kSide * 20, 0, kSide * 20);
    if (version >= 9) movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagSetBackgroundColor, backgroundColorBody(0, 0, 0));
    movie.addTag(kTagDefineShape2, rectangleShapeBody(1, 0, 0, side, side, Rgba{255, 0, 0, 255}));
    PlaceRecord shape;
    shape.depth = 1;
    shape.characterId = 1;
    movie.addTag(kTagDefineSprite, defineSpriteBody(2, 1, spriteTags({{kTagPlaceObject2, placeObject2Body(shape)},
                                                                      {kTagShowFrame, {}},
                                                                      {kTagEnd, {}}})));
    PlaceRecord box;
    box.depth = 1;
    box.characterId = 2;
    box.name = "box";
    MatrixRecord at;
    at.translateX = x * 20;
    at.translateY = y * 20;
    box.matrix = at;
    movie.addTag(kTagPlaceObject2, placeObject2Body(box));
    for (const auto& tag : more) movie.addTag(tag.first, tag.second);
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

class GlesMovie : public ::testing::Test {
protected:
    void SetUp() override {
        if (!stage.ready()) GTEST_FAIL() << "no GLES2 context";
    }
    void TearDown() override {
        root = nullptr;
        player = nullptr;
    }

    bool load(const std::vector<uint8_t>& bytes) {
        writeFile(dir.file("movie.swf"), bytes);
        player = new Player();
        root = player->loadFile(dir.file("movie.swf").c_str());
        return root != nullptr;
    }
    // The next frame as the host layer draws it, over a cleared view; its pixels.
    std::vector<uint8_t> nextFrame() {
        root->advance(m_frames++ == 0 ? 0.0001f : root->getFramePeriod(), false);
        stage.view->makeCurrent();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        root->display();
        return stage.pixels();
    }
    SpriteInstance* box() const {
        Character* clip = root->getRootMovie();
        Character* found = static_cast<SpriteInstance*>(clip)->getDisplayList().getCharacterByName(String("box"));
        return found && found->is(AS_SPRITE) ? static_cast<SpriteInstance*>(found) : nullptr;
    }
    static std::vector<int> at(const std::vector<uint8_t>& rgba, int x, int y, int width = kSide) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    GlesStage stage;
    TempDir dir;
    smart_ptr<Player> player;
    smart_ptr<Root> root;

private:
    int m_frames = 0;
};

}  // namespace

TEST_F(GlesMovie, AContainerWithItsRenderCacheOnShowsTheSamePixelsInEveryFrame) {
    // box._renderCacheEnabled = true, from the first frame's script.
    As2Assembler script;
    script.push({"box"}).op(ACTION_GET_VARIABLE).push({"_renderCacheEnabled", true}).op(ACTION_SET_MEMBER).end();
    ASSERT_TRUE(load(boxMovie(8, 100, 20, 20, {{kTagDoAction, script.bytes()}})));
    const std::vector<uint8_t> first = nextFrame();
    ASSERT_NE(nullptr, box());
    EXPECT_TRUE(box()->isRenderCachingEnabled());
    EXPECT_NE(nullptr, box()->getRenderCache());
    EXPECT_EQ(kRed, at(first, 70, 70));
    EXPECT_EQ(kBlack, at(first, 150, 150));
    for (int frame = 2; frame <= 3; ++frame) {
        const std::vector<uint8_t> later = nextFrame();
        EXPECT_EQ(kRed, at(later, 70, 70)) << frame;
        EXPECT_TRUE(later == first) << frame;
    }
}

TEST_F(GlesMovie, BitmapDataDrawsAShapeIntoItsOwnPixelsAndNotOntoTheScreen) {
    // The box (50 x 50) at (10, 10); a 100 x 100 BitmapData draws it, a Bitmap of it at
    // (100, 100) shows it.
    ASSERT_TRUE(load(boxMovie(10, 50, 10, 10)));
    ASSERT_TRUE(player->isAS3());
    nextFrame();
    ASSERT_NE(nullptr, box());
    smart_ptr<ASObject> data = swftest::construct(player.get_ptr(), "flash.display", "BitmapData",
                                                  {ASValue(100), ASValue(100)});
    ASSERT_TRUE(data && data->is(AS_BITMAP_DATA));
    swftest::callMethod(data.get_ptr(), "draw", {ASValue(box())});
    smart_ptr<ASObject> bitmap =
        swftest::construct(player.get_ptr(), "flash.display", "Bitmap", {ASValue(data.get_ptr())});
    ASSERT_TRUE(bitmap && bitmap->is(AS_BITMAP));
    static_cast<Character*>(bitmap.get_ptr())->setMatrix(Matrix(1, 0, 100, 0, 1, 100));
    swftest::callMethod(root->getRootMovie(), "addChild", {ASValue(bitmap.get_ptr())});

    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    const std::vector<uint8_t> shown = nextFrame();
    // The screen's framebuffer and viewport are back.
    GLint after = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(framebuffer, after);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::vector<int>{0, 0, kSide, kSide}),
              (std::vector<int>{viewport[0], viewport[1], viewport[2], viewport[3]}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // The box where it stands; nothing of the draw stretched over the screen; the bitmap
    // shows the box at its top left, the rest of it transparent.
    EXPECT_EQ(kRed, at(shown, 30, 30));
    EXPECT_EQ(kBlack, at(shown, 80, 80));
    EXPECT_EQ(kBlack, at(shown, 5, 190));
    EXPECT_EQ(kRed, at(shown, 125, 125));
    EXPECT_EQ(kBlack, at(shown, 175, 125));
    EXPECT_EQ(kBlack, at(shown, 125, 175));

    // The target's own pixels, row 0 the top.
    BitmapInfo* pixels = static_cast<ASBitmapData*>(data.get_ptr())->getBitmapInfo();
    std::vector<uint8_t> target(100 * 100 * 4);
    stage.handler()->setTarget(pixels);
    stage.handler()->readFrameBuffer(0, 0, 100, 100, target.data());
    stage.handler()->setTarget(nullptr);
    EXPECT_EQ(kRed, at(target, 25, 25, 100));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), at(target, 75, 25, 100));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), at(target, 25, 75, 100));

    // The next frame draws nothing into it and shows the same.
    EXPECT_TRUE(nextFrame() == shown);
}

TEST_F(GlesMovie, ATargetWithoutAFramebufferDropsWhatIsDrawnIntoItAndSaysSoOnce) {
    std::vector<std::string> lines;
    const int listener = engine::addLogListener([&lines](const std::string& line) { lines.push_back(line); });
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    BitmapInfo::Params params;
    params.m_kind = BitmapInfo::KIND_TARGET;
    params.m_width = params.m_imageWidth = largest + 1;
    params.m_height = params.m_imageHeight = 4;
    smart_ptr<BitmapInfo> huge = render::createBitmapInfo(params);
    render_handler_gles2* handler = stage.handler();
    const float wide = static_cast<float>(largest + 1);
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass with the screen's scissor test on (as under a clipping layer).
        if (pass == 1) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, kSide, kSide);
        }
        stage.beginFrame();
        glestest::fillRect(handler, 0, 0, 100, 100, Color(255, 0, 0, 255));
        handler->setTarget(huge.get_ptr());
        handler->beginDisplay(Color(255, 255, 255, 255), 0, 0, wide, 4, 0, wide, 0, 4);
        glestest::fillRect(handler, 0, 0, wide, 4, Color(0, 255, 0, 255));
        handler->endDisplay();
        handler->setTarget(nullptr);
        glestest::fillRect(handler, 100, 0, 200, 100, Color(0, 0, 255, 255));
        stage.endFrame();
        EXPECT_EQ(kRed, stage.pixel(50, 50)) << pass;
        EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), stage.pixel(150, 50)) << pass;
        EXPECT_EQ(kBlack, stage.pixel(100, 150)) << pass;
        EXPECT_EQ(pass == 1, glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE) << pass;
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        if (pass == 1)
            EXPECT_EQ((std::vector<int>{0, 0, kSide, kSide}), (std::vector<int>{box[0], box[1], box[2], box[3]}));
    }
    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(huge->isLayout());
    engine::removeLogListener(listener);
    int said = 0;
    for (const std::string& line : lines) said += line.find("no framebuffer") != std::string::npos;
    EXPECT_EQ(1, said);
}
