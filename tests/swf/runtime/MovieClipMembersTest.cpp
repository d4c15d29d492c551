// What scripts see of movie clips on test-written ActionScript 2 movies: the frame and
// label members, mouse input from handlers, names and enabled ancestors, named children
// over members, library movies and attached symbols, variables by path, and a movie
// loaded into a clip.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/Matrix.h"
#include "swf/lib/ASArray.h"
#include "swf/core/SpriteDefinition.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/EventId.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

// Sprite 1 of five empty frames, labelled at frames 1 ("b") and 3 ("d") when asked, placed
// as "clip"; sprite 5, exported as "Coin" when asked.
std::vector<uint8_t> movieBytes(bool labels, bool exportCoin) {
    std::vector<std::pair<int, Bytes>> frames;
    for (int frame = 0; frame < 5; ++frame) {
        if (labels && frame == 1) frames.push_back({kTagFrameLabel, frameLabelBody("b")});
        if (labels && frame == 3) frames.push_back({kTagFrameLabel, frameLabelBody("d")});
        frames.push_back({kTagShowFrame, {}});
    }
    frames.push_back({kTagEnd, {}});
    SwfWriter movie;
    movie.setVersion(8);
    movie.addTag(kTagDefineSprite, defineSpriteBody(1, 5, spriteTags(frames)));
    movie.addTag(kTagDefineSprite, defineSpriteBody(5, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    if (exportCoin) movie.addTag(kTagExportAssets, exportBody({{5, "Coin"}}));
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 1, "clip"));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

class MovieClipMembers : public swftest::RuntimeFixture {
protected:
    SpriteInstance* loadMovie(bool labels = false, bool exportCoin = false) {
        if (!loadRoot(movieBytes(labels, exportCoin))) return nullptr;
        return root();
    }
    SpriteInstance* root() { return static_cast<SpriteInstance*>(rootMovie()); }
    SpriteInstance* clip() {
        Character* found = root()->getDisplayList().getCharacterAtDepth(1);
        return found && found->is(AS_SPRITE) ? static_cast<SpriteInstance*>(found) : nullptr;
    }
    static SpriteInstance* sprite(Character* character) {
        return character && character->is(AS_SPRITE) ? static_cast<SpriteInstance*>(character) : nullptr;
    }
};

void nothing(const FunctionCall&) {}

}  // namespace

TEST_F(MovieClipMembers, FrameCountsAreOneBasedAndTheCurrentLabelIsTheLastOneReached) {
    ASSERT_NE(nullptr, loadMovie(false));
    ASSERT_NE(nullptr, clip());
    EXPECT_EQ(1, swftest::get(clip(), "_currentframe").toNumber());
    EXPECT_EQ(5, swftest::get(clip(), "_totalframes").toNumber());
    EXPECT_EQ(5, swftest::get(clip(), "_framesloaded").toNumber());
    EXPECT_TRUE(swftest::get(clip(), "currentLabel").isNull());

    struct Row {
        int frame;
        const char* label;  // null: no label reached
    };
    // Labels "b" on frame 1 and "d" on frame 3.
    const Row rows[] = {
        {0, nullptr},  // before the first label
        {1, "b"},      // on a labelled frame
        {2, "b"},      // between two labels: the one before
        {3, "d"},
        {4, "d"},      // every label below the current frame: the last
    };
    ASSERT_NE(nullptr, loadMovie(true));
    SpriteInstance* labelled = clip();
    ASSERT_NE(nullptr, labelled);
    for (const Row& row : rows) {
        labelled->gotoFrame(row.frame);
        EXPECT_EQ(row.frame + 1, swftest::get(labelled, "_currentframe").toNumber()) << row.frame;
        const ASValue label = swftest::get(labelled, "currentLabel");
        if (row.label)
            EXPECT_EQ(row.label, swftest::text(label)) << row.frame;
        else
            EXPECT_TRUE(label.isNull()) << row.frame;
    }
    ASObject* list = swftest::get(labelled, "currentLabels").toObject();
    ASSERT_TRUE(list && list->is(AS_ARRAY));
    EXPECT_EQ(2, static_cast<ASArray*>(list)->size());

    // "_fov" is the root's camera.
    swftest::set(labelled, "_fov", ASValue(70));
    EXPECT_FLOAT_EQ(70, m_root->getCameraFOV());
}

TEST_F(MovieClipMembers, MouseInputComesFromHandlersAndButtonNamesUnderEnabledAncestors) {
    ASSERT_NE(nullptr, loadMovie());
    SpriteInstance* parent = sprite(root()->add_empty_movieclip(String("panel"), 10));
    ASSERT_NE(nullptr, parent);
    struct Row {
        const char* name;
        const char* member;  // set to a function; null: nothing set
        bool takesInput;
    };
    const Row rows[] = {
        {"a", "onRollOver", true},
        {"b", "onrelease", true},  // member names do not regard case
        {"c", "onData", false},    // starts with "on" but is no mouse handler
        {"d", "rollOver", false},
        {"btnOk", nullptr, true},  // a button by its name alone
        {"e", nullptr, false},
    };
    std::vector<SpriteInstance*> children;
    int depth = 1;
    for (const Row& row : rows) {
        SpriteInstance* child = sprite(parent->add_empty_movieclip(String(row.name), depth++));
        ASSERT_NE(nullptr, child);
        if (row.member) swftest::set(child, row.member, swftest::native(&nothing, player()));
        EXPECT_EQ(row.takesInput, child->canHandleMouseEvent()) << row.name;
        children.push_back(child);
    }
    // Taking the handler away leaves the clip taking input.
    swftest::set(children[0], "onRollOver", ASValue());
    EXPECT_TRUE(children[0]->canHandleMouseEvent());

    // A disabled ancestor turns input off below it, down to the grandchildren.
    SpriteInstance* grandchild = sprite(children[4]->add_empty_movieclip(String("btnInner"), 1));
    ASSERT_NE(nullptr, grandchild);
    EXPECT_TRUE(grandchild->canHandleMouseEvent());
    swftest::set(parent, "enabled", ASValue(false));
    EXPECT_FALSE(swftest::get(parent, "enabled").toBool());
    for (size_t i = 0; i < children.size(); ++i) EXPECT_FALSE(children[i]->canHandleMouseEvent()) << rows[i].name;
    EXPECT_FALSE(grandchild->canHandleMouseEvent());
    EXPECT_TRUE(swftest::get(children[4], "enabled").toBool());  // its own flag is untouched
    swftest::set(parent, "enabled", ASValue(true));
    EXPECT_TRUE(grandchild->canHandleMouseEvent());
}

TEST_F(MovieClipMembers, ANamedChildShadowsAMemberOfTheSameName) {
    ASSERT_NE(nullptr, loadMovie());
    SpriteInstance* holder = clip();
    swftest::set(holder, "score", ASValue(3));
    EXPECT_EQ(3, swftest::get(holder, "score").toNumber());
    Character* child = holder->add_empty_movieclip(String("score"), 2);
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(child, swftest::get(holder, "SCORE").toObject());
    // For-in lists the member and then the named child.
    EXPECT_EQ((std::vector<std::string>{"score", "score"}), swftest::enumerated(holder));
    holder->removeDisplayObject(String("score"));
    EXPECT_EQ(3, swftest::get(holder, "score").toNumber());
}

TEST_F(MovieClipMembers, LibraryMoviesLendTheirSymbolsToEveryDescendant) {
    smart_ptr<MovieDefImpl> library = load(movieBytes(false, true), "library.swf");
    smart_ptr<MovieDefImpl> other = load(movieBytes(true, false), "other.swf");
    ASSERT_TRUE(library && other);
    MovieDefinition* sprite1 = static_cast<SpriteDefinition*>(library->getCharacterDef(1));
    ASSERT_NE(nullptr, loadMovie());
    SpriteInstance* movie = root();
    SpriteInstance* inner = sprite(clip()->add_empty_movieclip(String("inner"), 7));
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(nullptr, inner->attachMovie(String("Coin"), String("coin"), 1));

    EXPECT_TRUE(movie->insertMovie(library.get_ptr(), "library"));
    EXPECT_FALSE(movie->insertMovie(library.get_ptr(), "again"));  // the same movie twice
    EXPECT_FALSE(movie->insertMovie(other.get_ptr(), "library"));  // a name in use
    EXPECT_FALSE(movie->insertMovie(sprite1, "sprite"));  // not a top-level movie
    EXPECT_EQ(1, movie->getLibraryMovieCount());

    // Attached from a grandchild of the root: the search climbs the parents. The new clip
    // takes the scale of the clip it is attached to and has advanced once.
    Matrix scaled;
    scaled.m00 = 2;
    scaled.m11 = 3;
    inner->setMatrix(scaled);
    SpriteInstance* coin = sprite(inner->attachMovie(String("Coin"), String("coin"), 4));
    ASSERT_NE(nullptr, coin);
    EXPECT_EQ(library->getCharacterDef(5), coin->getCharacterDef());
    EXPECT_EQ(coin, inner->getDisplayList().getCharacterAtDepth(4));
    EXPECT_STREQ("coin", coin->getName().c_str());
    EXPECT_EQ(-1, coin->getId());
    EXPECT_FLOAT_EQ(2, coin->getMatrix().m00);
    EXPECT_FLOAT_EQ(3, coin->getMatrix().m11);
    EXPECT_TRUE(coin->hasAdvanced());
    EXPECT_EQ(movie, coin->getRootMovie());
    m_host.clearLines();
    EXPECT_EQ(nullptr, inner->attachMovie(String("Gem"), String("gem"), 5));
    EXPECT_TRUE(m_host.texts().empty());

    // Replacing under an unknown name changes nothing; under the name it swaps the movie.
    EXPECT_TRUE(movie->replaceMovie("unknown", other.get_ptr()));
    EXPECT_EQ(1, movie->getLibraryMovieCount());
    EXPECT_NE(nullptr, inner->findExportedResource(String("Coin")));
    EXPECT_FALSE(movie->replaceMovie("library", sprite1));
    EXPECT_TRUE(movie->replaceMovie("library", other.get_ptr()));
    EXPECT_EQ(nullptr, inner->findExportedResource(String("Coin")));
    EXPECT_FALSE(movie->removeMovie(library.get_ptr()));
    EXPECT_TRUE(movie->removeMovie("library"));
    EXPECT_EQ(0, movie->getLibraryMovieCount());
    EXPECT_FALSE(movie->removeMovie("library"));
}

TEST_F(MovieClipMembers, VariablesByPath) {
    ASSERT_NE(nullptr, loadMovie());
    root()->setVariable("clip.score", "7");
    root()->setVariable("clip.title", L"w\u00e9");
    EXPECT_EQ("7", swftest::text(swftest::get(clip(), "score")));
    // One text for every clip, valid until the next call: a caller keeps a copy.
    const std::string score = root()->getVariable("clip.score");
    EXPECT_STREQ("w\u00e9", clip()->getVariable("title"));
    EXPECT_EQ("7", score);
    EXPECT_STREQ("undefined", root()->getVariable("clip.missing"));

    m_host.clearLines();
    root()->setVariable(nullptr, "1");
    root()->setVariable("clip.score", static_cast<const char*>(nullptr));
    EXPECT_EQ((std::vector<std::string>{"error: NULL path_to_var passed to setVariable()\n",
                                        "error: NULL passed to setVariable('clip.score', NULL)\n"}),
              m_host.texts());
    EXPECT_EQ("7", swftest::text(swftest::get(clip(), "score")));
}

TEST_F(MovieClipMembers, AMovieLoadedIntoAClipTakesItsPlaceAndRunsItsInitActions) {
    // The loaded movie's init action writes to _root: the player root's movie.
    As2Assembler mark;
    mark.push({"_root.loaded", "yes"}).op(ACTION_SET_VARIABLE).end();
    SwfWriter game;
    game.setVersion(8);
    game.addTag(kTagDoInitAction, swftest::initActionBody(1, mark.bytes()));
    game.addShowFrame();
    game.addEnd();
    testsupport::writeFile(pathOf("game.swf"), game.fws());
    player()->setWorkdir((m_host.directory() + "/").c_str());

    ASSERT_NE(nullptr, loadMovie());
    smart_ptr<Character> old = clip();
    Character* loaded = root()->getEnvironment()->loadFile("game.swf", ASValue("clip"));
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ("yes", swftest::text(swftest::get(root(), "loaded")));  // before any advance
    EXPECT_EQ(loaded, clip());
    EXPECT_NE(old.get_ptr(), loaded);
    EXPECT_STREQ("clip", loaded->getName().c_str());
    EXPECT_EQ(-1, loaded->getId());
    EXPECT_EQ(root(), loaded->getRootMovie());
    EXPECT_TRUE(loaded->getMovieDefinition()->is(AS_MOVIE_DEF));
}

TEST_F(MovieClipMembers, DragAndFrameRateLiveInTheRoot) {
    ASSERT_NE(nullptr, loadMovie());
    SpriteInstance* dragged = sprite(clip()->add_empty_movieclip(String("knob"), 1));
    ASSERT_NE(nullptr, dragged);
    m_root->advance(0.0f, false);
    m_root->advance(1.0f, false);
    ASSERT_FALSE(dragged->needsAdvance());

    Character::DragState state;
    state.m_character = dragged;
    state.m_lockCenter = true;
    dragged->setDragState(state);  // any clip stores it in the root
    EXPECT_TRUE(dragged->needsAdvance());
    Character::DragState read;
    root()->getDragState(&read);
    EXPECT_EQ(dragged, read.m_character.get_ptr());
    EXPECT_TRUE(read.m_lockCenter);
    clip()->stopDrag();
    root()->getDragState(&read);
    EXPECT_EQ(nullptr, read.m_character.get_ptr());

    dragged->setFPS(24);
    EXPECT_FLOAT_EQ(24, m_root->getFrameRate());
}

TEST_F(MovieClipMembers, ClipEventsCallTheirHandlerWithTheClipAndTheArguments) {
    ASSERT_NE(nullptr, loadMovie());
    SpriteInstance* target = clip();
    swftest::CallLog::reset();
    array<ASValue> args;
    args.push_back(ASValue("first"));
    args.push_back(ASValue(2));
    EXPECT_FALSE(target->onEvent(EventId(EventId::KEY_PRESS, &args)));  // no handler
    swftest::set(target, "onKeyPress", ASValue(5));
    EXPECT_TRUE(target->hasKeypressEvent());
    EXPECT_FALSE(target->onEvent(EventId(EventId::KEY_PRESS, &args)));  // not a function
    swftest::set(target, "onKeyPress", swftest::native(&swftest::recordingNative, player()));
    const int depth = target->getEnvironment()->getStackSize();
    EXPECT_TRUE(target->onEvent(EventId(EventId::KEY_PRESS, &args)));
    EXPECT_EQ(1, swftest::CallLog::instance().calls);
    EXPECT_EQ(target, swftest::CallLog::instance().thisObject);
    EXPECT_EQ((std::vector<std::string>{"first", "2"}), swftest::CallLog::instance().args);
    EXPECT_EQ(depth, target->getEnvironment()->getStackSize());

    // "onEnterFrame" puts the clip in the advance walk; the handler runs once per frame.
    swftest::set(target, "onEnterFrame", swftest::native(&swftest::recordingNative, player()));
    m_root->advance(0.0f, false);
    m_root->advance(1.0f, false);
    EXPECT_EQ(2, swftest::CallLog::instance().calls);
    EXPECT_TRUE(swftest::CallLog::instance().args.empty());
}

TEST_F(MovieClipMembers, DepthReflectionAndRenderCacheMembers) {
    ASSERT_NE(nullptr, loadMovie());
    SpriteInstance* outer = clip();
    SpriteInstance* inner = sprite(outer->add_empty_movieclip(String("inner"), 1));
    ASSERT_NE(nullptr, inner);
    swftest::set(inner, "_cameraDistanceSort", ASValue(true));
    ASSERT_NE(nullptr, inner->getCustom());
    EXPECT_TRUE(inner->getCustom()->m_3d);
    EXPECT_TRUE(inner->getCustom()->m_cameraDistanceSort);
    EXPECT_TRUE(outer->is3DBelow());
    EXPECT_TRUE(root()->is3DBelow());

    swftest::set(outer, "_reflectionDistance", ASValue(12));
    swftest::set(outer, "_reflectionAlpha", ASValue(0.25));
    ASSERT_NE(nullptr, outer->getCustom());
    EXPECT_TRUE(outer->getCustom()->m_reflection);
    EXPECT_FLOAT_EQ(12, outer->getCustom()->m_reflectionDistance);
    EXPECT_FLOAT_EQ(0.25f, outer->getCustom()->m_reflectionAlpha);

    swftest::set(outer, "_renderCacheEnabled", ASValue(true));
    EXPECT_TRUE(outer->isRenderCachingEnabled());
    swftest::set(outer, "_renderCacheEnabled", ASValue(false));
    EXPECT_FALSE(outer->isRenderCachingEnabled());

    // The drawing object and the filters: none assigned yet.
    ASObject* graphics = swftest::get(outer, "graphics").toObject();
    ASSERT_NE(nullptr, graphics);
    EXPECT_TRUE(graphics->is(AS_GRAPHICS));
    EXPECT_TRUE(swftest::get(outer, "filters").isNull());
}
