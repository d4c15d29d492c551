// The player: loading a movie with its root, the definition library, bitmaps from host
// textures, the ActionScript 2 global object and Stage objects of both languages, and the
// trace hook of both script machines.

#include <gtest/gtest.h>

#include <algorithm>

#include "swf/core/BitmapCharacter.h"
#include "swf/core/CallMethod.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASStage.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASPackage.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/swf/RuntimeFixture.h"

using namespace swf;
using testsupport::As2Assembler;
using testsupport::SwfWriter;

namespace {

class PlayerRuntime : public swftest::RuntimeFixture {
protected:
    // The caching switch is static, so it belongs to no single player and would outlive the test
    // that turned it on. Turning it off here keeps later tests from being handed a definition out
    // of the library.
    void TearDown() override {
        Player::setDefinitionCaching(false);
        swftest::RuntimeFixture::TearDown();
    }
};

// A 480 x 320 movie (AS3 when the flag is set) whose first frame traces.
std::vector<uint8_t> sizedMovie(bool as3 = false) {
    SwfWriter movie;
    // The frame rectangle is in twips, 20 to a pixel: 480 * 20 = 9600 wide and 320 * 20 = 6400
    // high. The tests read the size back in pixels.
    movie.setFrameRect(0, 480 * 20, 0, 320 * 20);
    // The attributes tag goes ahead of the others, where the SWF format wants it. Without it the
    // movie is treated as ActionScript 2.
    if (as3) movie.addTag(testsupport::kTagFileAttributes, testsupport::fileAttributesBody(0x08));
    movie.addTag(testsupport::kTagDoAction, swftest::traceBlock("first"));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

}  // namespace

TEST_F(PlayerRuntime, LoadingGivesTheRootOfTheMovieOrNothing) {
    Root* root = loadRoot(sizedMovie());
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(root, player()->getRoot());
    Character* movie = rootMovie();
    // The type is asserted before the static_cast below, which does no check of its own.
    ASSERT_TRUE(movie && movie->is(AS_SPRITE));
    // Frame 0 has run its tags: its block waits on the action list.
    EXPECT_EQ(1, static_cast<SpriteInstance*>(movie)->getActionList().size());
    // In an ActionScript 2 movie the root clip itself stands as the stage. The next test shows the
    // other arrangement, with a separate stage object above the clip.
    EXPECT_EQ(movie, root->getStage());
    EXPECT_EQ(480, root->getMovieWidth());

    // This message is read from stderr and not from the host's log, so the stream has to be
    // captured around the call.
    testing::internal::CaptureStderr();
    const std::string missing = pathOf("missing.swf");
    EXPECT_FALSE(player()->loadFile(missing.c_str()));
    EXPECT_EQ("error: can't create a movie from '" + missing + "'\n", testing::internal::GetCapturedStderr());

    // The player forgets a root that died.
    m_root = nullptr;
    // The fixture's reference was what kept the root alive, so the player refers to its root
    // without owning it. The raw pointers root and movie must not be used from here on.
    EXPECT_EQ(nullptr, player()->getRoot());
}

// An ActionScript 3 movie has one level more than an ActionScript 2 one: a stage that is also a
// sprite, holding the root clip "root1" at depth 1.
TEST_F(PlayerRuntime, AnActionScript3MovieGetsAStageHoldingItsRoot) {
    Root* root = loadRoot(sizedMovie(true));
    ASSERT_NE(nullptr, root);
    ASSERT_TRUE(player()->isAS3());
    ASObject* stage = player()->getStage();
    // Being both kinds is what makes the casts to Character and to ASStage below valid.
    ASSERT_TRUE(stage && stage->is(AS_STAGE) && stage->is(AS_SPRITE));
    EXPECT_EQ(stage, root->getStage());
    EXPECT_STREQ("stage", static_cast<Character*>(stage)->getName().c_str());
    Character* movie = rootMovie();
    EXPECT_STREQ("root1", movie->getName().c_str());
    // The link is checked from both ends: the clip names the stage as its parent, and the stage's
    // display list has the clip at the depth the clip reports.
    EXPECT_EQ(stage, movie->getParent());
    EXPECT_EQ(1, movie->getDepth());
    EXPECT_EQ(movie, static_cast<ASStage*>(stage)->getDisplayList().getCharacterAtDepth(1));
    // No frame 0 at loading in an ActionScript 3 movie: the class constructor runs it.
    EXPECT_EQ(0, static_cast<SpriteInstance*>(movie)->getActionList().size());
    ASValue width;
    EXPECT_TRUE(stage->getMember(StringI("width"), &width));
    EXPECT_EQ(480, width.toNumber());
}

TEST_F(PlayerRuntime, TheDefinitionLibraryCachesOnlyWhenAsked) {
    testsupport::writeFile(pathOf("movie.swf"), sizedMovie());
    const std::string path = pathOf("movie.swf");
    // Both definitions are held at once, so two different addresses really mean two objects; a
    // freed first one could have lent its address to the second.
    smart_ptr<MovieDefImpl> first = player()->createMovie(path.c_str());
    smart_ptr<MovieDefImpl> second = player()->createMovie(path.c_str());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get_ptr(), second.get_ptr());
    // With caching off the library is not even filled, so turning it on later starts from nothing.
    EXPECT_EQ(0, player()->getChardefLibrary().size());

    Player::setDefinitionCaching(true);
    smart_ptr<MovieDefImpl> cached = player()->createMovie(path.c_str());
    EXPECT_EQ(cached.get_ptr(), player()->createMovie(path.c_str()));
    std::string upper = path;
    // Raises every m in the path, so "movie.swf" becomes "Movie.swf". No file was written under
    // that spelling, yet the cached definition comes back.
    for (char& c : upper)
        if (c == 'm') c = 'M';
    EXPECT_EQ(cached.get_ptr(), player()->createMovie(upper.c_str()));  // without regard to case
    // Three calls with caching on, in two spellings, made one entry.
    EXPECT_EQ(1, player()->getChardefLibrary().size());

    // A definition still held elsewhere when the player goes is reported, and lives on.
    testing::internal::CaptureStdout();
    // Ends the player while cached still holds its definition, which is the situation the report
    // is about.
    m_player = nullptr;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("memory leaks is found out: on exit MovieDefinitionSub ref_count > 1\n"));
    // The two references are the library's and cached. The library then lets go, which leaves the
    // count of 1 checked below. The definitions first and second never entered the library.
    EXPECT_NE(std::string::npos, out.find("ref_count = 2\n"));
    EXPECT_EQ(1, cached->getRefCount());
}

TEST_F(PlayerRuntime, BitmapCharactersComeFromHostTexturesForAClipParent) {
    m_host.addTexture("button.ppm", 30, 20);
    Root* root = loadRoot(sizedMovie());
    ASSERT_NE(nullptr, root);
    // The starting values differ from each other and from the texture's 30 and 20, so both
    // out-parameters are seen to be written.
    int width = 1;
    int height = 2;
    smart_ptr<CharacterDef> bitmap =
        player()->createBitmapCharacter(rootMovie(), "button", "button.ppm", width, height);
    // The definition has to be a bitmap for the static_cast below to hold.
    ASSERT_TRUE(bitmap && bitmap->is(AS_BITMAP_DEF));
    EXPECT_EQ(30, width);
    EXPECT_EQ(20, height);
    BitmapInfo* info = static_cast<BitmapCharacter*>(bitmap.get_ptr())->getBitmapInfo();
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(BitmapInfo::KIND_TEXTURE, info->getKind());
    EXPECT_EQ(30, info->getWidth());
    EXPECT_STREQ("button", info->getName().c_str());
    EXPECT_EQ(0, static_cast<SpriteInstance*>(rootMovie())->getDisplayList().size());  // nothing attached
    // The caller has the one reference: neither the clip passed as parent nor the library keeps
    // the definition.
    EXPECT_EQ(1, bitmap->getRefCount());
    weak_ptr<CharacterDef> dropped;
    // The returned reference is a temporary that ends with this statement. The weak pointer does
    // not prolong it, so it is null on the next line.
    dropped = player()->createBitmapCharacter(rootMovie(), "other", "button.ppm", width, height);
    EXPECT_EQ(nullptr, dropped.get_ptr());  // the result alone held it

    // The parent must be there and must be a clip. A plain Character is refused just as null is.
    smart_ptr<Character> notAClip = new Character(player(), nullptr, -1);
    EXPECT_FALSE(player()->createBitmapCharacter(nullptr, "b", "button.ppm", width, height));
    EXPECT_FALSE(player()->createBitmapCharacter(notAClip.get_ptr(), "b", "button.ppm", width, height));
    // With an unknown texture the call fails and leaves the width as the caller set it, so the
    // sizes mean something only after success.
    width = height = 5;
    EXPECT_FALSE(player()->createBitmapCharacter(rootMovie(), "b", "none.ppm", width, height));
    EXPECT_EQ(5, width);
}

TEST_F(PlayerRuntime, TheBuiltInsOfGlobalAreNotEnumerableWhatScriptsAddIs) {
    ASObject* global = player()->getGlobal();
    // Nothing is listed at this point although the members exist, as the lookups below show.
    // Whatever is listed at the end of the test was therefore added later.
    EXPECT_TRUE(swftest::enumerated(global).empty());
    for (const char* name : {"trace", "Object", "Array", "MovieClip", "String", "Number", "Boolean"}) {
        ASValue value;
        EXPECT_TRUE(global->getMember(StringI(name), &value) && value.isFunction()) << name;
    }
    ASValue version;
    ASSERT_TRUE(global->getMember(StringI("$version"), &version));
    EXPECT_STREQ("SWF", version.toString().c_str());
    ASValue clipConstructor;
    global->getMember(StringI("MovieClip"), &clipConstructor);
    // The player's own constructor value and the member of the global object are the same object,
    // not two alike.
    EXPECT_EQ(player()->getMovieClipConstructor().toObject(), clipConstructor.toObject());
    // Looks at the global object's own members, so a null result means that the name was never put
    // there.
    for (const char* absent : {"Stage", "getTimer"}) EXPECT_FALSE(global->findOwnMember(StringI(absent)));
    // Member names are case-insensitive: Math is the Math object stored as "math".
    EXPECT_EQ(global->findOwnMember(StringI("math"))->toObject(), global->findOwnMember(StringI("Math"))->toObject());
    ASValue numeric;
    ASSERT_TRUE(swftest::get(global, "Array").toObject()->getMember(StringI("NUMERIC"), &numeric));
    EXPECT_EQ(16, numeric.toNumber());

    // A script adds a member: it is listed.
    Root* root = loadRoot([] {
        As2Assembler block;
        // This is _global.score = 7 in bytecode. Setting a member takes the value, the name and
        // the object off the stack in that order, so they are pushed the other way round.
        block.push({"_global"}).op(ACTION_GET_VARIABLE).push({"score", 7}).op(ACTION_SET_MEMBER).end();
        SwfWriter movie;
        movie.addTag(testsupport::kTagDoAction, block.bytes());
        movie.addShowFrame();
        movie.addEnd();
        return movie.fws();
    }());
    ASSERT_NE(nullptr, root);
    // Loading leaves the block waiting on the action list. This advance runs it, with no time
    // passing.
    root->advance(0.0f, false);
    // The root's "Viewport" is an ordinary member too.
    std::vector<std::string> listed = swftest::enumerated(global);
    // Sorted so that the order of enumeration does not matter. Capitals sort before small letters,
    // which puts "Viewport" first.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ((std::vector<std::string>{"Viewport", "score"}), listed);
}

TEST_F(PlayerRuntime, TheActionScript2StageAnswersTheMovieSize) {
    ASObject* stage = player()->getStage();
    ASSERT_TRUE(stage && stage->is(AS_STAGE));
    // The ActionScript 2 stage is a plain object and must not be cast to Character, unlike the
    // stage of an ActionScript 3 movie.
    EXPECT_FALSE(stage->is(AS_CHARACTER));
    // Without a root the ordinary members answer.
    EXPECT_EQ(1, swftest::get(stage, "width").toNumber());
    ASSERT_NE(nullptr, loadRoot(sizedMovie()));
    // The script's 7 does not show: once there is a root, the movie's size is answered ahead of an
    // ordinary member of that name.
    stage->setMemberByName(StringI("width"), ASValue(7));
    EXPECT_EQ(480, swftest::get(stage, "width").toNumber());
    EXPECT_EQ(320, swftest::get(stage, "height").toNumber());
}

TEST_F(PlayerRuntime, BothMachinesTraceThroughTheHookOrToTheLog) {
    Root* root = loadRoot(sizedMovie());
    ASSERT_NE(nullptr, root);
    // The ActionScript 2 side: advancing runs the movie's block, and its trace goes to the hook.
    root->advance(0.0f, false);
    EXPECT_EQ(std::vector<std::string>{"first"}, takeTraces());
    // A line taken by the hook is not written to the log as well.
    EXPECT_TRUE(m_host.texts().empty());

    // The top-level package's trace of ActionScript 3.
    ASPackage* topLevel = player()->getAS3Engine().findPackage(String(), false);
    ASSERT_NE(nullptr, topLevel);
    ASValue trace;
    ASSERT_TRUE(topLevel->getMemberByName(StringI("trace"), &trace));
    ASEnvironment env(player(), 16);
    env.push(ASValue(2.5));
    // The arguments are read from the environment's stack: one of them, starting at the top index.
    // The call does not pop it, so the second call below finds the same 2.5 again.
    call_method(trace, &env, ASValue(), 1, env.getTopIndex(), "trace");
    EXPECT_EQ(std::vector<std::string>{"2.5"}, takeTraces());

    // Without a hook the line goes to the player log.
    setTraceHook(nullptr, nullptr);
    call_method(trace, &env, ASValue(), 1, env.getTopIndex(), "trace");
    EXPECT_TRUE(takeTraces().empty());
    // The log gets the text with a line break added, where the hook got a bare "2.5".
    EXPECT_EQ(std::vector<std::string>{"2.5\n"}, m_host.texts());
}
