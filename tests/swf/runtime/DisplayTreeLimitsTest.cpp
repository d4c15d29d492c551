// Movies that would build their display tree without end, written small: scripts that
// nest or spread clips in a loop, a sprite that places itself twice on every loop and a
// movie that loads itself into its own child. Each ends within the player's bounds with
// one log line per refusal.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/runtime/PlacementBudget.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/PlayerLimits.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/As2Expressions.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// for (i = 0; i < count; i++) { body }, leaving early at a jump to "done".
void repeat(As2Assembler& code, int count, const std::function<void(As2Assembler&)>& body) {
    as2SetVar(code, "i", as2Number(0));
    code.label("next");
    as2Var("i")(code);
    as2Number(count)(code);
    code.op(ACTION_LESS2).op(ACTION_NOT).branchIf("done");
    body(code);
    as2SetVar(code, "i", as2Add(as2Var("i"), as2Number(1)));
    code.jump("next");
    code.label("done");
}

// A movie of 30 frames a second whose first frame runs the block.
std::vector<uint8_t> scriptMovie(const As2Assembler& block) {
    SwfWriter movie;
    movie.setVersion(8);
    movie.setFrameRate(30);
    movie.addTag(kTagDoAction, doActionBody(block.bytes()));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

// The clips from the root movie down through each first child that is a clip.
int chainLength(Character* top) {
    int length = 0;
    for (Character* level = top; level && level->is(AS_SPRITE);) {
        ++length;
        DisplayList& list = static_cast<SpriteInstance*>(level)->getDisplayList();
        level = list.size() > 0 ? list.getCharacter(0) : nullptr;
    }
    return length;
}

class DisplayTreeLimits : public swftest::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        player()->setWorkdir((m_host.directory() + "/").c_str());
    }
    SpriteInstance* rootClip() const { return static_cast<SpriteInstance*>(rootMovie()); }
};

}  // namespace

TEST_F(DisplayTreeLimits, ClipsMadeByScriptsStayWithinTheNestingAndTheBudgetOfTheirRun) {
    struct Case {
        const char* what;
        std::function<void(As2Assembler&)> loop;
        int chain;
        int children;
        std::string line;
    };
    const Case cases[] = {
        // p = p.createEmptyMovieClip("c", 1), 20,000 times, until it gives no clip.
        {"nested",
         [](As2Assembler& code) {
             as2SetVar(code, "p", as2Var("this"));
             repeat(code, 20000, [](As2Assembler& body) {
                 as2SetVar(body, "p", as2Call(as2Var("p"), "createEmptyMovieClip", {as2Text("c"), as2Number(1)}));
                 as2Equals(as2TypeOf(as2Var("p")), as2Text("movieclip"))(body);
                 body.op(ACTION_NOT).branchIf("done");
             });
         },
         PlayerLimits::kMaxClipNesting, 1, "sprite::add_empty_movieclip(): clips nested 128 deep; 'c' not placed\n"},
        // this.createEmptyMovieClip("c" + i, i), 5,000 times.
        {"side by side",
         [](As2Assembler& code) {
             repeat(code, 5000, [](As2Assembler& body) {
                 as2Do(body, as2Call(as2Var("this"), "createEmptyMovieClip",
                                     {as2Add(as2Text("c"), as2Var("i")), as2Var("i")}));
             });
         },
         2, PlacementBudget::kMaxPlaced,
         "sprite::add_empty_movieclip(): 4000 characters placed in one run; cid = -1 and the rest not placed\n"},
    };
    for (const Case& c : cases) {
        As2Assembler block;
        c.loop(block);
        block.end();
        ASSERT_NE(nullptr, loadRoot(scriptMovie(block), std::string(c.what) + ".swf")) << c.what;
        m_host.clearLines();
        m_root->advance(kFrame, false);
        EXPECT_EQ(c.chain, chainLength(rootMovie())) << c.what;
        EXPECT_EQ(c.children, rootClip()->getDisplayList().size()) << c.what;
        EXPECT_EQ(std::vector<std::string>{c.line}, m_host.texts()) << c.what;
        m_root->display();
    }
}

TEST_F(DisplayTreeLimits, ASpriteThatPlacesItselfTwiceKeepsItsLiveClipsBounded) {
    // Both placements in frame 0 of two: every loop back places at the depths refused
    // before, and every new clip places two more at once.
    SwfWriter movie;
    movie.setVersion(8);
    movie.setFrameRate(30);
    PlaceRecord first;
    first.depth = 1;
    first.characterId = 1;
    PlaceRecord second = first;
    second.depth = 2;
    movie.addTag(kTagDefineSprite, defineSpriteBody(1, 2, spriteTags({{kTagPlaceObject2, placeObject2Body(first)},
                                                                      {kTagPlaceObject2, placeObject2Body(second)},
                                                                      {kTagShowFrame, {}},
                                                                      {kTagShowFrame, {}},
                                                                      {kTagEnd, {}}})));
    movie.addTag(kTagPlaceObject2, placeObject2Body(first));
    movie.addShowFrame();
    movie.addEnd();
    // Small for the test; the player's bound works the same way at any size.
    constexpr int kBound = 600;
    PlayerLimits& limits = player()->getLimits();
    limits.setMaxDisplayObjects(kBound);
    ASSERT_NE(nullptr, loadRoot(movie.fws()));
    int most = 0;
    for (int frame = 0; frame < 400; ++frame) {
        m_root->advance(kFrame, false);
        m_root->display();
        most = std::max(most, limits.getDisplayObjectCount());
    }
    EXPECT_LE(most, kBound);
    EXPECT_GT(limits.getDisplayObjectCount(), kBound / 2);
    EXPECT_EQ((std::vector<std::string>{"sprite::addDisplayObject(): clips nested 128 deep; cid = 1 not placed\n",
                                        "sprite::addDisplayObject(): 600 display objects alive; cid = 1 not placed\n"}),
              m_host.texts());
}

TEST_F(DisplayTreeLimits, AMovieThatLoadsItselfIntoItsChildGrowsOneCopyPerAdvance) {
    // createEmptyMovieClip("c", 1); c.loadMovie("self.swf")
    As2Assembler block;
    as2Do(block, as2Call(as2Var("this"), "createEmptyMovieClip", {as2Text("c"), as2Number(1)}));
    as2Do(block, as2Call(as2Var("c"), "loadMovie", {as2Text("self.swf")}));
    block.end();
    ASSERT_NE(nullptr, loadRoot(scriptMovie(block), "self.swf"));
    // The copy a load put in place takes its first step in the next advance.
    for (int advance = 1; advance <= 3; ++advance) {
        m_root->advance(kFrame, false);
        m_root->display();
        EXPECT_EQ(1 + advance, chainLength(rootMovie())) << advance;
    }
    for (int advance = 4; advance <= 200; ++advance) m_root->advance(kFrame, false);
    EXPECT_EQ(PlayerLimits::kMaxClipNesting, chainLength(rootMovie()));
    EXPECT_EQ(1, countLogged("sprite::add_empty_movieclip(): clips nested 128 deep; 'c' not placed"));
}
