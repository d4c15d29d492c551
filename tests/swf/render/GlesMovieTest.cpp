// Movies of 200 x 200 pixels drawn by the GLES2 back end on real GL and read back frame by
// frame: a container whose render cache is on.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GLView.h"
#include "swf/core/TypeIds.h"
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
